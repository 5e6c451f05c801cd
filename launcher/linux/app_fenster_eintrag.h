// The desktop entry the app window is matched to on Wayland. There the browser names the window by
// an app id made from its address, and GNOME Shell and KDE Plasma look for an entry whose ID or
// StartupWMClass is that id; the menu entry's StartupWMClass=Quendrel serves X11 alone.
#pragma once

#include <string>
#include <string_view>

#include "linux_dienste.h"
#include "stufen.h"

namespace quendrel::linuxstufe {

// Writes the hidden entry for the window the browser is about to open on `adresse`, below
// $XDG_DATA_HOME/applications, and removes the one an earlier address left. Failures change
// nothing else: the window opens all the same.
void appFensterEintrag(LinuxDienste& system, const BrowserBefehl& befehl,
                       const std::string& adresse);

// The entry's file name: the app id (after the sandbox's application id and a '.' for a
// sandboxed browser, since GNOME takes a sandboxed window's entry only from IDs that begin so)
// and ".desktop"; one name of ours with the sandbox's prefix when that would not fit a file name.
std::string eintragsName(std::string_view sandbox, std::string_view kennung);

// The menu entry for the installed copy `kopie`, made the window's: StartupWMClass the app id,
// and hidden from the menu, so that the menu still shows one Quendrel.
std::string fensterEintrag(const std::string& kopie, std::string_view kennung);

}  // namespace quendrel::linuxstufe
