// Browser discovery on Windows: the default browser from the registry, the installed ones in
// the usual folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stufen.h"
#include "windows_dienste.h"

namespace quendrel {

// The program path at the start of a command line, or "".
std::string exeAusBefehl(std::string_view befehl);

// The first installed Edge, Chrome or Brave in the usual folders, or "".
std::string browserSuchen(System& system);
// The user's default https browser from the registry.
StandardBrowserInfo standardBrowserFinden(WindowsDienste& system);

}  // namespace quendrel
