// The app window.
#include "app_fenster.h"

#include "kanonische_adresse.h"
#include "texte.h"
#include "ziel.h"

namespace quendrel {

BrowserBefehl browserWaehlen(Stufen& stufen) {
    StandardBrowserInfo standard = stufen.standardBrowserFinden();
    // Another family's browser is the user's choice: the URL handler opens it there.
    if (standard.art == "andere") return {};
    if (standard.art == "chromium" && !standard.befehl.empty()) return standard.befehl;
    return stufen.browserSuchen();
}

std::vector<std::string> appArgumente(const std::string& url, const std::string& pin,
                                      const std::string& profil) {
    std::vector<std::string> argumente;
    argumente.push_back("--app=" + kanonisch::asciiAdresse(appAdresse(url)));
    argumente.push_back("--user-data-dir=" + profil);
    argumente.push_back("--no-first-run");
    argumente.push_back("--no-default-browser-check");
    argumente.push_back("--window-size=1280,820");
    argumente.push_back("--autoplay-policy=no-user-gesture-required");
    argumente.push_back("--class=Quendrel");
    // Without a pin the server's certificate must stand on its own; no empty switch either.
    if (!pin.empty()) argumente.push_back("--ignore-certificate-errors-spki-list=" + pin);
    return argumente;
}

bool appFensterOeffnen(System& system, Stufen& stufen, const std::string& url,
                       const std::string& pin) {
    const BrowserBefehl befehl = browserWaehlen(stufen);
    if (befehl.empty()) return false;

    // The same folder every time, so the browser keeps its profile between starts. A failure to
    // create it is the browser's to deal with.
    const std::string profil = stufen.profilOrdner(befehl);
    (void)system.ordnerAnlegen(profil);
    stufen.vorAppFenster(befehl, appAdresse(url));

    // The browser's own leading words come first, ours after them. The hidden flag has a meaning
    // on Windows only.
    std::vector<std::string> argumente(befehl.begin() + 1, befehl.end());
    for (std::string& schalter : appArgumente(url, pin, profil))
        argumente.push_back(std::move(schalter));
    auto gestartet = system.starten(versteckt(Start{
        .programm = befehl.front(),
        .argumente = std::move(argumente),
        .warten = Warten::nicht,
    }));
    if (!gestartet) {
        stufen.meldung(kAppFensterFehler + gestartet.fehler());
        return false;
    }
    return true;
}

}  // namespace quendrel
