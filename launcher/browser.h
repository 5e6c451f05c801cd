// Browser discovery and the app window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system.h"

namespace quendrel {

// The browser program first, then its leading arguments. Empty when none is known.
using BrowserBefehl = std::vector<std::string>;

struct StandardBrowserInfo {
    BrowserBefehl befehl;
    std::string art;  // "chromium", "andere" or ""
};

// The data of the first REG_SZ value in `reg query` output, or "".
std::string regWert(std::string_view ausgabe);
// The program path at the start of a command line, or "".
std::string exeAusBefehl(std::string_view befehl);
// "chromium", "andere" or "" for a program path or a ProgId.
std::string browserArt(std::string_view text);

// The first installed Edge, Chrome or Brave in the usual folders, or "".
std::string browserSuchen(System& system);
// The user's default https browser from the registry.
StandardBrowserInfo standardBrowserFinden(System& system);

// Starts a Chromium-family browser's app window on the app address. True when a browser
// process was started.
bool appFensterOeffnen(System& system, const std::string& url, const std::string& pin);

}  // namespace quendrel
