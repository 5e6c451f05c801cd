// The launch sequence.
#include "ablauf.h"

#include <new>
#include <optional>

#include "app_fenster.h"
#include "texte.h"
#include "ziel.h"

namespace quendrel {
namespace {

// Running out of memory ends only the stage it happens in, the way that stage's other failures
// end it; the sequence goes on with its next step.
template <class Stufe>
void stufe(Stufe laufen) {
    try {
        laufen();
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void main(System& system, Stufen& stufen, const DienstSchluesselListe& schluessel) {
    const std::string eigenerPfad = stufen.eigenerPfad();

    // The target check comes before every effect on files or screen. Out of memory no source
    // can be read, which is what no address means.
    std::optional<GeladenesZiel> geladen;
    std::string grund;
    stufe([&] {
        auto gefunden =
            ladeZiel(system, eigenerPfad, stufen.serverJsonOrte(eigenerPfad), schluessel);
        if (gefunden) {
            geladen = std::move(*gefunden);
        } else {
            grund = gefunden.fehler();
        }
    });
    // An address the service did not sign is refused with a warning of its own, and nothing is
    // installed or opened: whoever chose it may have given the download on.
    if (!geladen && grund == kServeradresseNichtBestaetigt) {
        stufen.warnung(kNichtBestaetigt);
        return;
    }
    if (!geladen) {
        stufen.meldung(kKeineAdresse);
        return;
    }

    stufe([&] { stufen.installieren(eigenerPfad, *geladen); });

    const Ziel& ziel = geladen->ziel;
    bool gestartet = false;
    stufe([&] { gestartet = appFensterOeffnen(system, stufen, ziel.URL, ziel.Pin); });
    if (!gestartet) stufe([&] { stufen.standardBrowser(appAdresse(ziel.URL)); });
}

}  // namespace quendrel
