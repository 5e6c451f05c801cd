// The desktop entries the app window is matched to. On Wayland the browser names the window by an
// app id made from its address, and GNOME Shell and KDE Plasma look for an entry whose
// StartupWMClass or ID is that id: the menu entry carries it as its StartupWMClass, so that the
// running window and a pinned Quendrel are one app, and an entry named by the id stays beside it,
// hidden, for KWin's icon. For a sandboxed browser GNOME takes an entry by StartupWMClass only when
// its ID begins with the sandbox's id: there the hidden entry carries it instead.
#pragma once

#include <string>
#include <string_view>

#include "linux_dienste.h"
#include "linux_installation.h"
#include "stufen.h"

namespace quendrel::linuxstufe {

// Brings the menu entry and the hidden entry for the window the browser is about to open on
// `adresse` up to date below $XDG_DATA_HOME/applications, writing only what differs, and removes
// the hidden entry an earlier address left. Returns when it changed an entry's text. Failures
// change nothing else: the window opens all the same.
EintragGeaendert appFensterEintrag(LinuxDienste& system, const BrowserBefehl& befehl,
                                   const std::string& adresse);

// Lets the time pass that the desktop's shell takes to read changed entries before the browser
// starts, so that the window has its name and icon from its first frame. Only after a change,
// only with a display, and never longer than that time.
void aufDieShellWarten(LinuxDienste& system, const EintragGeaendert& geaendert);

// The entry's file name: the app id (after the sandbox's application id and a '.' for a
// sandboxed browser, since GNOME takes a sandboxed window's entry only from IDs that begin so)
// and ".desktop"; one name of ours with the sandbox's prefix when that would not fit a file name.
std::string eintragsName(std::string_view sandbox, std::string_view kennung);

// The menu entry for the installed copy `kopie`, hidden from the menu, so that the menu still
// shows one Quendrel; its StartupWMClass `fensterKlasse` when one is given.
std::string fensterEintrag(const std::string& kopie, std::string_view fensterKlasse);

// The menu entry's window class as the last app window recorded it below the data folder
// `daten`; "" when there is none, or none that could stand in an entry.
std::string menueKlasse(LinuxDienste& system, const std::string& daten);

}  // namespace quendrel::linuxstufe
