// What the launcher says to the user.
#include "meldung.h"

#include "texte.h"

namespace quendrel {

void meldung(WindowsDienste& system, const std::string& text) {
    system.nachrichtZeigen(text, kTitel, kStil);
}

void warnung(WindowsDienste& system, const std::string& text) {
    system.nachrichtZeigen(text, kTitel, kWarnStil);
}

}  // namespace quendrel
