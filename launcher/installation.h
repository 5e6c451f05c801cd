// Self-installation into the user's local application-data folder.
#pragma once

#include <string>
#include <string_view>

#include "system.h"

namespace quendrel {

// The icon file built into the program.
std::string_view eingebautesSymbol();

// Copies the launcher to its installed place, writes the icon, makes the shortcuts and says so.
// Does nothing when started from the installed place.
void installieren(System& system, const std::string& eigenerPfad);

}  // namespace quendrel
