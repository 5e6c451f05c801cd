// The launch sequence.
#include "ablauf.h"

#include <new>
#include <optional>

#include "browser.h"
#include "installation.h"
#include "meldung.h"
#include "pfad_aufloesung.h"
#include "standard_browser.h"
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

void main(System& system) {
    const std::string eigenerPfad = eigenenPfadBestimmen(system);

    // The target check comes before every effect on files or screen. Out of memory no source
    // can be read, which is what no address means.
    std::optional<Ziel> ziel;
    stufe([&] {
        if (auto geladen = ladeZiel(system, eigenerPfad)) ziel = std::move(*geladen);
    });
    if (!ziel) {
        meldung(system, kKeineAdresse);
        return;
    }

    stufe([&] { installieren(system, eigenerPfad); });

    bool gestartet = false;
    stufe([&] { gestartet = appFensterOeffnen(system, ziel->URL, ziel->Pin); });
    if (!gestartet) stufe([&] { standardBrowser(system, appAdresse(ziel->URL)); });
}

}  // namespace quendrel
