// The app window's id on the shortcuts.
#include "fenster_verknuepfung.h"

#include <cstdint>
#include <vector>

#include "app_fenster_kennung.h"
#include "installation.h"
#include "kopie.h"
#include "pfad.h"
#include "text.h"

namespace quendrel {
namespace {

constexpr const char* kAufzeichnung = "app-fenster";
// An id is at most 64 characters; anything much longer is no record of ours.
constexpr std::uint64_t kLesenHoechstens = 4096;

// Where the taskbar keeps the links of its pinned buttons, in the roaming application data.
std::string anheftOrdner(System& system) {
    const std::string roaming = system.umgebungsVariable("AppData").value_or("");
    if (roaming.empty()) return {};
    return pfad::verbinden(
        {roaming, "Microsoft", "Internet Explorer", "Quick Launch", "User Pinned", "TaskBar"});
}

// Our two links by their place, and a pin of that name only when it starts the installed copy:
// the user may have pinned another program under the name.
std::vector<std::string> unsereLinks(WindowsDienste& system, const std::string& kopie) {
    std::vector<std::string> links;
    for (const ShellOrdner ordner : {ShellOrdner::desktop, ShellOrdner::programme}) {
        const auto ort = system.shellOrdnerPfad(ordner);
        if (!ort) continue;
        std::string link = pfad::verbinden({*ort, kLinkName});
        if (system.pfadPruefen(link).istDatei()) links.push_back(std::move(link));
    }
    const std::string anheft = anheftOrdner(system);
    if (anheft.empty()) return links;
    std::string pin = pfad::verbinden({anheft, kLinkName});
    if (!system.pfadPruefen(pin).istDatei()) return links;
    const auto ziel = system.linkZiel(pin);
    if (ziel && text::gleichOhneGross(pfad::saeubern(*ziel), pfad::saeubern(kopie)))
        links.push_back(std::move(pin));
    return links;
}

}  // namespace

std::string appFensterKennung(const BrowserBefehl& befehl, const std::string& adresse,
                              const std::string& profilOrdner) {
    if (befehl.empty()) return {};
    return fenster_kennung::appModellKennung(befehl.front(), adresse, profilOrdner,
                                             fenster_kennung::profilName(befehl, "\\/"))
        .value_or("");
}

void kennungAnVerknuepfungen(WindowsDienste& system, const std::string& kennung,
                             bool frischeLinks) {
    const std::string ordner = installationsOrdner(system);
    if (ordner.empty()) return;
    const std::string aufzeichnung = pfad::verbinden({ordner, kAufzeichnung});
    const auto alt = system.dateiLesen(aufzeichnung, kLesenHoechstens);
    // No id and no record: nothing on the links to remove, fresh ones included.
    const bool unveraendert = alt ? *alt == kennung : kennung.empty();
    if (unveraendert && (!frischeLinks || kennung.empty())) return;

    for (const std::string& link : unsereLinks(system, pfad::verbinden({ordner, kKopieName})))
        (void)system.appKennungSetzen(link, kennung);
    // Written even when a link refused the id: the next start would fail the same way.
    if (kennung.empty()) {
        system.dateiLoeschen(aufzeichnung);
    } else {
        (void)sicherSchreiben(system, aufzeichnung, kennung, Rechte::gewoehnlich);
    }
}

}  // namespace quendrel
