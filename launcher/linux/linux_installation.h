// Self-installation for the user by the XDG rules: the copy, the icons, the desktop entries.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "linux_dienste.h"
#include "ziel.h"

namespace quendrel::linuxstufe {

// When a start last changed the text of an entry the desktop's shell reads, by the system's
// clock (LinuxDienste::uhr); nothing when it changed none.
using EintragGeaendert = std::optional<std::chrono::milliseconds>;

// Copies the launcher to $XDG_DATA_HOME/quendrel/quendrel, with a server.json beside it when the
// record did not come from the tail block alone, writes the icons and the desktop entries and
// says so. Does nothing when started from the installed place. The menu entry names the window
// class the last app window recorded (`menueKlasse`), so that a new download keeps it. Returns
// when it changed the menu entry's text.
EintragGeaendert installieren(LinuxDienste& system, const std::string& eigenerPfad,
                              const GeladenesZiel& ziel);

// The desktop entry that starts the installed copy `kopie`, as the file holds it; the window it
// belongs to is the one whose class (X11) or app id (Wayland) is `fensterKlasse`, when one is
// given.
std::string desktopEintrag(const std::string& kopie, std::string_view fensterKlasse = {});

// Writes the text through a temporary file, unless the file already holds exactly this text: the
// shell reads an entry anew whenever its file changes.
struct Geschrieben {
    bool steht = false;      // the file holds the text now
    bool geaendert = false;  // it did not before
};
Geschrieben schreibenWennAnders(LinuxDienste& system, const std::string& pfad,
                                std::string_view inhalt);

}  // namespace quendrel::linuxstufe
