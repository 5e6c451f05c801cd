// Self-installation into the user's local application-data folder.
#pragma once

#include <string>

#include "windows_dienste.h"

namespace quendrel {

// Copies the launcher to its installed place, writes the icon, makes the shortcuts and says so.
// Does nothing when started from the installed place.
void installieren(WindowsDienste& system, const std::string& eigenerPfad);

}  // namespace quendrel
