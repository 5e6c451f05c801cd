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

// Each folder on its own: a link that cannot be made in one keeps none from the other. Whether
// one came about matters only to the app window's id, which a fresh link lacks.
bool verknuepfungenAnlegen(WindowsDienste& system, const Orte& orte) {
    bool gemacht = false;
    for (const ShellOrdner ordner : {ShellOrdner::desktop, ShellOrdner::programme}) {
        const auto link = system.verknuepfungAnlegen({
            .ordner = ordner,
            .name = kLinkName,
            .ziel = orte.kopie,
            .symbol = orte.symbol,
            .arbeitsordner = orte.ordner,
            .beschreibung = "Quendrel",
        });
        if (link && *link != Verknuepft::ohneOrdner) gemacht = true;
    }
    return gemacht;
}

}  // namespace

std::string installationsOrdner(System& system) {
    const std::string lokal = system.umgebungsVariable("LOCALAPPDATA").value_or("");
    if (lokal.empty()) return {};
    return pfad::verbinden({lokal, "Quendrel"});
}

bool installieren(WindowsDienste& system, const std::string& eigenerPfad,
                  const GeladenesZiel& ziel) {
    Orte orte;
    orte.ordner = installationsOrdner(system);
    if (orte.ordner.empty()) return false;
    orte.kopie = pfad::verbinden({orte.ordner, kKopieName});
    orte.serverJson = pfad::verbinden({orte.ordner, "server.json"});
    orte.symbol = pfad::verbinden({orte.ordner, "icon.ico"});
    if (text::gleichOhneGross(pfad::saeubern(eigenerPfad), pfad::saeubern(orte.kopie)))
        return false;

    // A folder that cannot be made shows as the failed write below.
    (void)system.ordnerAnlegen(orte.ordner);
    if (!sicherKopieren(system, eigenerPfad, orte.kopie, Rechte::ausfuehrbar)) return false;
    if (!zielMitgeben(system, ziel, orte.serverJson)) return false;
    // Without the icon the shortcuts still work; they just show a generic one.
    (void)symbolAnlegen(system, orte.symbol);

    const bool gemacht = verknuepfungenAnlegen(system, orte);
    meldung(system, kEingerichtet);
    return gemacht;
}

}  // namespace quendrel
