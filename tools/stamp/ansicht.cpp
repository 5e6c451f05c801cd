// What `--show` reports, and the same look at a planned copy.
#include "ansicht.h"

#include <algorithm>

#include "pin.h"
#include "stempel.h"
#include "url.h"
#include "web_adresse.h"

namespace quendrel::stempel {

Ergebnis<Bytes> PlanQuelle::lesen(std::uint64_t stelle, std::size_t laenge) const {
    Bytes bytes;
    const std::uint64_t ende = stelle + laenge;
    std::uint64_t anfang = 0;  // of the piece in the output
    for (const auto& stueck : plan_.stuecke()) {
        const std::uint64_t von = std::max(stelle, anfang);
        const std::uint64_t bis = std::min(ende, anfang + stueck.laenge);
        if (von < bis) {
            if (stueck.ausQuelle) {
                auto teil = quelle_.lesen(stueck.stelle + (von - anfang), bis - von);
                if (!teil) return teil;
                bytes += *teil;
            } else {
                bytes += std::string_view(stueck.eigene).substr(von - anfang, bis - von);
            }
        }
        anfang += stueck.laenge;
        if (anfang >= ende) break;
    }
    return bytes;
}

Ergebnis<Sicht> launcherSicht(const Quelle& datei) {
    if (auto bild = launcherbildPruefen(datei); !bild)
        return Sicht{std::nullopt, "no complete launcher: " + bild.fehler()};
    const std::uint64_t fenster = std::min<std::uint64_t>(datei.groesse(), kEndeFenster);
    auto ende = datei.lesen(datei.groesse() - fenster, fenster);
    if (!ende) return ende.fehlerWert();
    auto ziel = endBlockPruefen(*ende);
    if (!ziel) return Sicht{std::nullopt, "no usable tail block: " + ziel.fehler()};
    return Sicht{std::move(ziel).wert(), ""};
}

std::vector<std::string> befunde(const Ziel& ziel) {
    std::vector<std::string> regeln;
    const std::string gegen = "against the stamping rules: ";
    auto url = urlPruefen(ziel.URL, false);
    // http with a pin is the one fault of the pair; it shows once the URL alone passes.
    if (url && !ziel.Pin.empty()) url = urlPruefen(ziel.URL, true);
    if (!url) regeln.push_back(gegen + url.fehler());
    if (!ziel.Pin.empty()) {
        if (auto pin = pinPruefen(ziel.Pin); !pin) regeln.push_back(gegen + pin.fehler());
    }

    std::vector<std::string> zeilen;
    if (!istWebAdresse(ziel.URL)) {
        zeilen.push_back(
            "no usable tail block: the launcher passes it over, as its URL is no web address "
            "(http:// or https://, a host, no control character), and looks for a server.json "
            "instead");
    } else if (!regeln.empty()) {
        zeilen.push_back("the launcher opens " + lesbarerText(ziel.URL + "/app"));
    }
    zeilen.insert(zeilen.end(), regeln.begin(), regeln.end());
    return zeilen;
}

Ergebnis<void> planPruefen(const Plan& plan, const Quelle& quelle, const Ziel& ziel) {
    const auto sicht = launcherSicht(PlanQuelle(plan, quelle));
    if (!sicht) return sicht.fehlerWert();
    if (!sicht->ziel) return Fehler{"the stamped copy would be refused: " + sicht->warum};
    if (sicht->ziel->URL != ziel.URL || sicht->ziel->Pin != ziel.Pin) {
        return Fehler{"the launcher would not read back the tail block as written"};
    }
    return {};
}

}  // namespace quendrel::stempel
