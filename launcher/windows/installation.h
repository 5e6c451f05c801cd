// Self-installation into the user's local application-data folder.
#pragma once

#include <string>

#include "windows_dienste.h"
#include "ziel.h"

namespace quendrel {

// The installed place's folder and file names.
inline constexpr const char* kKopieName = "Quendrel.exe";
inline constexpr const char* kLinkName = "Quendrel.lnk";

// The folder the launcher is installed in, %LOCALAPPDATA%\Quendrel; "" when the system names no
// LOCALAPPDATA.
std::string installationsOrdner(System& system);

// Copies the launcher to its installed place, with a server.json beside it when the record did
// not come from the tail block alone, writes the icon, makes the shortcuts and says so. Does
// nothing when started from the installed place. True when it made or replaced a shortcut.
bool installieren(WindowsDienste& system, const std::string& eigenerPfad,
                  const GeladenesZiel& ziel);

}  // namespace quendrel
