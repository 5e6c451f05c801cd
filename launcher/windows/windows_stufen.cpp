// The Windows stages of a start.
#include "windows_stufen.h"

#include "ablauf.h"
#include "browser.h"
#include "fenster_verknuepfung.h"
#include "installation.h"
#include "meldung.h"
#include "pfad.h"
#include "pfad_aufloesung.h"
#include "standard_browser.h"

namespace quendrel {

std::string WindowsStufen::eigenerPfad() { return eigenenPfadBestimmen(system_); }

// Beside the program, then in a Resources folder next to its folder.
std::vector<std::string> WindowsStufen::serverJsonOrte(const std::string& eigenerPfad) {
    const std::string ordner = pfad::ordner(eigenerPfad);
    return {pfad::verbinden({ordner, "server.json"}),
            pfad::verbinden({ordner, "..", "Resources", "server.json"})};
}

void WindowsStufen::meldung(const std::string& text) { quendrel::meldung(system_, text); }

void WindowsStufen::warnung(const std::string& text) { quendrel::warnung(system_, text); }

void WindowsStufen::installieren(const std::string& eigenerPfad, const GeladenesZiel& ziel) {
    linksGemacht_ = quendrel::installieren(system_, eigenerPfad, ziel);
}

StandardBrowserInfo WindowsStufen::standardBrowserFinden() {
    return quendrel::standardBrowserFinden(system_);
}

BrowserBefehl WindowsStufen::browserSuchen() {
    std::string gefunden = quendrel::browserSuchen(system_);
    if (gefunden.empty()) return {};
    return {std::move(gefunden)};
}

// In the roaming application data, so that the profile follows the user. Without AppData it
// becomes relative.
std::string WindowsStufen::profilOrdner(const BrowserBefehl&) {
    return pfad::verbinden(
        {system_.umgebungsVariable("AppData").value_or(""), "Quendrel", "Profil"});
}

// The window's id on our links before the window opens, so that the taskbar puts it under the
// Quendrel button from its first moment.
void WindowsStufen::vorAppFenster(const BrowserBefehl& befehl, const std::string& adresse) {
    kennungAnVerknuepfungen(system_, appFensterKennung(befehl, adresse, profilOrdner(befehl)),
                            linksGemacht_);
}

void WindowsStufen::standardBrowser(const std::string& adresse) {
    quendrel::standardBrowser(system_, adresse);
}

void windowsMain(WindowsDienste& system, const DienstSchluesselListe& schluessel) {
    WindowsStufen stufen(system);
    quendrel::main(system, stufen, schluessel);
}

}  // namespace quendrel
