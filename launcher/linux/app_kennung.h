// The app id a Chromium-family browser gives its app window on Wayland, where it leaves
// `--class` aside: "<word>-<host>_<path>-<profile>", made from the canonical host and path. Docks find
// the window's desktop entry by that id, so ours must carry it. Pure text work.
#pragma once

#include <string>
#include <string_view>

namespace quendrel::app_kennung {

// The address's part of the id: the browser's application name "<host>_<path>" (see
// kanonische_adresse.h) with every '/' and the other characters a file name may not hold turned
// into '_'. `adresse` is a web address.
std::string appName(std::string_view adresse);

// The base name of the profile folder inside --user-data-dir, as the id holds it: spaces and
// what a file name may not hold turned into '_'.
std::string profilTeil(std::string_view profil);

// The whole id: "<wort>-<appName>-<profilTeil>".
std::string kennung(std::string_view wort, std::string_view adresse, std::string_view profil);

// The browser's own first word of the id for a program name, Flatpak id or snap name (any of
// them, lower- or upper-case): "msedge" for Edge, "brave", "vivaldi", else "chrome" (Chrome,
// Chromium and the builds that keep Chromium's name).
std::string_view wort(std::string_view browser);

// Whether a Flatpak application id names a Chromium-family browser: Chrome, Chromium, Edge,
// Brave, Vivaldi, ungoogled Chromium, also in their Beta or Dev builds (ids that extend one of
// theirs).
bool istChromiumFlatpak(std::string_view appId);

}  // namespace quendrel::app_kennung
