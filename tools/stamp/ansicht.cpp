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

Ergebnis<Sicht> launcherSicht(const Quelle& datei, bool mitSchluesseln) {
    const auto bild = launcherbildPruefen(datei);
    if (!bild) return Sicht{std::nullopt, "no complete launcher: " + bild.fehler()};
    Sicht sicht;
    if (mitSchluesseln) {
        auto schluessel = dienstschluesselLesen(datei, *bild);
        if (!schluessel) return Sicht{std::nullopt, "no complete launcher: " + schluessel.fehler()};
        sicht.schluessel = std::move(schluessel).wert();
    }
    sicht.launcher = true;
    const std::uint64_t fenster = std::min<std::uint64_t>(datei.groesse(), kEndeFenster);
    auto ende = datei.lesen(datei.groesse() - fenster, fenster);
    if (!ende) return ende.fehlerWert();
    auto ziel = endBlockPruefen(*ende);
    if (ziel) {
        sicht.ziel = std::move(ziel).wert();
    } else {
        sicht.warum = "no usable tail block: " + ziel.fehler();
    }
    return sicht;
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
    if (!ziel.Sig.empty() && !signaturLesen(ziel.Sig))
        regeln.push_back(gegen + std::string(kSignaturForm));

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

Signaturbefund signaturBefund(const std::vector<Dienstschluessel>& schluessel,
                              const std::optional<Ziel>& ziel) {
    Signaturbefund befund;
    befund.zeilen.push_back("service keys: " +
                            (schluessel.empty() ? "none" : schluesselNamen(schluessel)));
    if (!ziel || (schluessel.empty() && ziel->Sig.empty())) return befund;
    const std::string passtUeber =
        ": the launcher passes the block over and looks for a signed server.json; without one it "
        "shows its warning and opens nothing";
    if (schluessel.empty()) {
        befund.zeilen.push_back(
            "signature: not checked, a launcher without service keys ignores it");
    } else if (ziel->Sig.empty()) {
        befund.zeilen.push_back("signature: none" + passtUeber);
        befund.abgelehnt = true;
    } else if (const auto* pruefer = pruefenderSchluessel(schluessel, *ziel)) {
        befund.zeilen.push_back("signature: verifies under " + schluesselName(*pruefer));
    } else {
        befund.zeilen.push_back("signature: verifies under none of its keys" + passtUeber);
        befund.abgelehnt = true;
    }
    return befund;
}

Ergebnis<void> planPruefen(const Plan& plan, const Quelle& quelle, const Ziel& ziel) {
    const auto sicht = launcherSicht(PlanQuelle(plan, quelle));
    if (!sicht) return sicht.fehlerWert();
    if (!sicht->ziel) return Fehler{"the stamped copy would be refused: " + sicht->warum};
    if (sicht->ziel->URL != ziel.URL || sicht->ziel->Pin != ziel.Pin ||
        sicht->ziel->Sig != ziel.Sig) {
        return Fehler{"the launcher would not read back the tail block as written"};
    }
    return {};
}

}  // namespace quendrel::stempel
