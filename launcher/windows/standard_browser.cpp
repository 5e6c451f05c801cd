// The hand-off to the URL handler.
#include "standard_browser.h"

namespace quendrel {

void standardBrowser(System& system, const std::string& adresse) {
    // The URL handler opens the address in whatever the system opens addresses with.
    (void)system.starten(Start{
        .programm = "rundll32",
        .argumente = {"url.dll,FileProtocolHandler", adresse},
    });
}

}  // namespace quendrel
