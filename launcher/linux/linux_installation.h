// Self-installation for the user by the XDG rules: the copy, the icons, the desktop entries.
#pragma once

#include <string>

#include "linux_dienste.h"
#include "ziel.h"

namespace quendrel::linuxstufe {

// Copies the launcher to $XDG_DATA_HOME/quendrel/quendrel, with a server.json beside it when the
// record did not come from the tail block alone, writes the icons and the desktop entries and
// says so. Does nothing when started from the installed place.
void installieren(LinuxDienste& system, const std::string& eigenerPfad, const GeladenesZiel& ziel);

// The desktop entry that starts the installed copy `kopie`, as the file holds it.
std::string desktopEintrag(const std::string& kopie);

}  // namespace quendrel::linuxstufe
