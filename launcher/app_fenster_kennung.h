// The ids a Chromium-family browser gives its app window that do not depend on the system's own
// naming rules: the profile's name both ids end in, and the Windows AppUserModelID, by which the
// taskbar groups a window with the shortcut that carries the same id. Pure text work.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stufen.h"

namespace quendrel::fenster_kennung {

// The profile folder's name that the browser's ids end in: the last --profile-directory among
// the browser's own words, from its last separator (any character of `trenner`) on, else
// "Default".
std::string profilName(const BrowserBefehl& befehl, std::string_view trenner);

// The install's base id, by the folder above "Application" in the program's path (any root, any
// letter case): Chrome and its Beta, Dev and Canary (SxS) builds, Chromium, Brave and its Beta,
// Dev and Nightly builds, Edge. Nothing for any other program.
std::optional<std::string_view> basisKennung(std::string_view programm);

// The browser's joining of an id's parts: '.' between them, each part that is longer than its
// share of the 64 characters shortened to its first and last characters, spaces as '_'.
std::string verbinden(const std::vector<std::string>& teile);

// The AppUserModelID of the app window the browser `programm` opens on `adresse` with the data
// folder `datenOrdner` (our --user-data-dir, never the browser's default) and the profile
// `profil`: "<base id>.<host>_<path>.<data folder's name>.<profile>", the last part with only
// ASCII letters, digits and '.'. Nothing when the browser's base id is not known, or for a host
// the browser refuses (a control character or a space in its escapes).
std::optional<std::string> appModellKennung(std::string_view programm, std::string_view adresse,
                                            std::string_view datenOrdner, std::string_view profil);

}  // namespace quendrel::fenster_kennung
