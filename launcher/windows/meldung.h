// What the launcher says to the user: one kind of box for notices and errors alike, and one with
// the warning sign for an address it refused.
#pragma once

#include <string>

#include "windows_dienste.h"

namespace quendrel {

inline constexpr unsigned kStil = 0x40;  // MB_OK | MB_ICONINFORMATION, for notices and errors alike
inline constexpr unsigned kWarnStil = 0x30;  // MB_OK | MB_ICONWARNING, when the launcher refused

// A box with the text under the launcher's title.
void meldung(WindowsDienste& system, const std::string& text);
// The same with the warning sign.
void warnung(WindowsDienste& system, const std::string& text);

}  // namespace quendrel
