// Browser discovery on Linux: the default browser through xdg-settings and its desktop entry,
// the search on PATH, the profile folder a sandboxed browser can reach, and xdg-open.
#pragma once

#include <string>
#include <vector>

#include "linux_dienste.h"
#include "stufen.h"

namespace quendrel::linuxstufe {

// The user's default browser: the desktop-file id xdg-settings names, its entry's command.
StandardBrowserInfo standardBrowserFinden(LinuxDienste& system);
// The first of the known Chromium-family programs on PATH, or an empty command.
BrowserBefehl browserSuchen(LinuxDienste& system);
// $XDG_CONFIG_HOME/quendrel/Profil, or the place a Flatpak or Snap browser can write to.
std::string profilOrdner(LinuxDienste& system, const BrowserBefehl& befehl);
// xdg-open on the address, not waited for; failures ignored.
void standardBrowser(LinuxDienste& system, const std::string& adresse);

// The sandbox a browser command runs in: its Flatpak application id or its snap's name; "" for
// a browser that runs unconfined.
std::string sandboxKennung(const BrowserBefehl& befehl);
// The program a browser command starts, after `env` and its assignments; "" when it has none.
std::string programmVon(const BrowserBefehl& befehl);

}  // namespace quendrel::linuxstufe
