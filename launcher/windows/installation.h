// Self-installation into the user's local application-data folder.
#pragma once

#include <string>

#include "windows_dienste.h"
#include "ziel.h"

namespace quendrel {

// Copies the launcher to its installed place, with a server.json beside it when the record did
// not come from the tail block alone, writes the icon, makes the shortcuts and says so. Does
// nothing when started from the installed place.
void installieren(WindowsDienste& system, const std::string& eigenerPfad,
                  const GeladenesZiel& ziel);

}  // namespace quendrel
