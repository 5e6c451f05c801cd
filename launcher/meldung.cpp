// What the launcher says to the user, and the hand-off to the URL handler.
#include "meldung.h"

namespace quendrel {

void meldung(System& system, const std::string& text) {
    system.nachrichtZeigen(text, kTitel, kStil);
}

void standardBrowser(System& system, const std::string& adresse) {
    // The URL handler opens the address in whatever the system opens addresses with.
    Start start{"rundll32", {"url.dll,FileProtocolHandler", adresse}};
    (void)system.starten(start);
}

}  // namespace quendrel
