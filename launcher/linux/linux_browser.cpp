// Browser discovery on Linux.
#include "linux_browser.h"

namespace quendrel::linuxstufe {

// Filled in by the browser-discovery work.
StandardBrowserInfo standardBrowserFinden(LinuxDienste&) { return {}; }
BrowserBefehl browserSuchen(LinuxDienste&) { return {}; }
std::string profilOrdner(LinuxDienste&, const BrowserBefehl&) { return {}; }

Start browserStart(const BrowserBefehl& befehl, std::vector<std::string> argumente) {
    argumente.insert(argumente.begin(), befehl.begin() + 1, befehl.end());
    return Start{.programm = befehl.front(), .argumente = std::move(argumente)};
}

void standardBrowser(LinuxDienste& system, const std::string& adresse) {
    (void)system.starten(Start{.programm = "xdg-open", .argumente = {adresse}});
}

}  // namespace quendrel::linuxstufe
