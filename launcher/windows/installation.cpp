// Self-installation.
#include "installation.h"

#include "kopie.h"
#include "meldung.h"
#include "pfad.h"
#include "symbol_daten.h"
#include "text.h"
#include "texte.h"

namespace quendrel {
namespace {

struct Orte {
    std::string ordner;
    std::string kopie;
    std::string serverJson;
    std::string symbol;
};

bool symbolAnlegen(System& system, const std::string& symbol) {
    return sicherSchreiben(system, symbol, eingebautesSymbol(), Rechte::gewoehnlich);
}

// Each folder on its own: a link that cannot be made in one keeps none from the other, and
// whether they came about changes nothing that follows.
void verknuepfungenAnlegen(WindowsDienste& system, const Orte& orte) {
    for (const ShellOrdner ordner : {ShellOrdner::desktop, ShellOrdner::programme}) {
        (void)system.verknuepfungAnlegen({
            .ordner = ordner,
            .name = "Quendrel.lnk",
            .ziel = orte.kopie,
            .symbol = orte.symbol,
            .arbeitsordner = orte.ordner,
            .beschreibung = "Quendrel",
        });
    }
}

}  // namespace

void installieren(WindowsDienste& system, const std::string& eigenerPfad,
                  const GeladenesZiel& ziel) {
    const std::string lokal = system.umgebungsVariable("LOCALAPPDATA").value_or("");
    if (lokal.empty()) return;

    Orte orte;
    orte.ordner = pfad::verbinden({lokal, "Quendrel"});
    orte.kopie = pfad::verbinden({orte.ordner, "Quendrel.exe"});
    orte.serverJson = pfad::verbinden({orte.ordner, "server.json"});
    orte.symbol = pfad::verbinden({orte.ordner, "icon.ico"});
    if (text::gleichOhneGross(pfad::saeubern(eigenerPfad), pfad::saeubern(orte.kopie))) return;

    // A folder that cannot be made shows as the failed write below.
    (void)system.ordnerAnlegen(orte.ordner);
    if (!sicherKopieren(system, eigenerPfad, orte.kopie, Rechte::ausfuehrbar)) return;
    if (!zielMitgeben(system, ziel, orte.serverJson)) return;
    // Without the icon the shortcuts still work; they just show a generic one.
    (void)symbolAnlegen(system, orte.symbol);

    verknuepfungenAnlegen(system, orte);
    meldung(system, kEingerichtet);
}

}  // namespace quendrel
