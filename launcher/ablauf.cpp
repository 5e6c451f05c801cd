// The launch sequence.
#include "ablauf.h"

#include "browser.h"
#include "installation.h"
#include "meldung.h"
#include "pfad_aufloesung.h"
#include "ziel.h"

namespace quendrel {

std::string appAdresse(const std::string& url) { return url + "/app"; }

void main(System& system) {
    const std::string eigenerPfad = eigenenPfadBestimmen(system);

    // The target check comes before every effect on files or screen.
    auto ziel = ladeZiel(system, eigenerPfad);
    if (!ziel) {
        meldung(system, kKeineAdresse);
        return;
    }

    installieren(system, eigenerPfad);

    if (!appFensterOeffnen(system, ziel->URL, ziel->Pin)) {
        standardBrowser(system, appAdresse(ziel->URL));
    }
}

}  // namespace quendrel
