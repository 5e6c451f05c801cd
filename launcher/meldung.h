// What the launcher says to the user, and the hand-off to the system's URL handler.
#pragma once

#include <string>

#include "system.h"

namespace quendrel {

inline constexpr const char* kTitel = "Quendrel";
inline constexpr unsigned kStil = 0x40;  // MB_OK | MB_ICONINFORMATION, for notices and errors alike

void meldung(System& system, const std::string& text);
// Starts rundll32's URL handler on the address, not hidden, not waited for; failures ignored.
void standardBrowser(System& system, const std::string& adresse);

}  // namespace quendrel
