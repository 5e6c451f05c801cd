// Self-installation for the user by the XDG rules: the copy, the icons, the desktop entries.
#pragma once

#include <string>
#include <string_view>

#include "linux_dienste.h"
#include "ziel.h"

namespace quendrel::linuxstufe {

// Copies the launcher to $XDG_DATA_HOME/quendrel/quendrel, with a server.json beside it when the
// record did not come from the tail block alone, writes the icons and the desktop entries and
// says so. Does nothing when started from the installed place.
void installieren(LinuxDienste& system, const std::string& eigenerPfad, const GeladenesZiel& ziel);

// The desktop entry that starts the installed copy `kopie`, as the file holds it; the window it
// belongs to is the one whose class (X11) or app id (Wayland) is `fensterKlasse`.
std::string desktopEintrag(const std::string& kopie, std::string_view fensterKlasse = "Quendrel");

}  // namespace quendrel::linuxstufe
