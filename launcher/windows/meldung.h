// What the launcher says to the user: one kind of box for notices and errors alike.
#pragma once

#include <string>

#include "windows_dienste.h"

namespace quendrel {

inline constexpr unsigned kStil = 0x40;  // MB_OK | MB_ICONINFORMATION, for notices and errors alike

// A box with the text under the launcher's title.
void meldung(WindowsDienste& system, const std::string& text);

}  // namespace quendrel
