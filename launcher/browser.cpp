// Browser discovery and the app window.
#include "browser.h"

namespace quendrel {

// Placeholder implementations, replaced by the real ones.
std::string regWert(std::string_view) { return {}; }
std::string exeAusBefehl(std::string_view) { return {}; }
std::string browserArt(std::string_view) { return {}; }
std::string browserSuchen(System&) { return {}; }
StandardBrowserInfo standardBrowserFinden(System&) { return {}; }
bool appFensterOeffnen(System&, const std::string&, const std::string&) { return false; }

}  // namespace quendrel
