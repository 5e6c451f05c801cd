// The Linux stages of a start.
#include "linux_stufen.h"

#include "ablauf.h"
#include "app_fenster_eintrag.h"
#include "linux_browser.h"
#include "linux_installation.h"
#include "linux_meldung.h"
#include "linux_pfad.h"

namespace quendrel {

// /proc/self/exe names the real file: the kernel has resolved every link on the way.
std::string LinuxStufen::eigenerPfad() { return system_.eigenerPfad(); }

std::vector<std::string> LinuxStufen::serverJsonOrte(const std::string& eigenerPfad) {
    return {linux_pfad::verbinden({linux_pfad::ordner(eigenerPfad), "server.json"})};
}

void LinuxStufen::meldung(const std::string& text) { linuxstufe::meldung(system_, text); }

void LinuxStufen::warnung(const std::string& text) {
    linuxstufe::meldung(system_, text, linuxstufe::MeldungsArt::warnung);
}

void LinuxStufen::installieren(const std::string& eigenerPfad, const GeladenesZiel& ziel) {
    if (auto geaendert = linuxstufe::installieren(system_, eigenerPfad, ziel))
        eintragGeaendert_ = geaendert;
}

StandardBrowserInfo LinuxStufen::standardBrowserFinden() {
    return linuxstufe::standardBrowserFinden(system_);
}

BrowserBefehl LinuxStufen::browserSuchen() { return linuxstufe::browserSuchen(system_); }

std::string LinuxStufen::profilOrdner(const BrowserBefehl& befehl) {
    return linuxstufe::profilOrdner(system_, befehl);
}

// On Wayland the window is matched to an entry by its app id, which only the entries of this
// window name; the shell must have read them before the window opens.
void LinuxStufen::vorAppFenster(const BrowserBefehl& befehl, const std::string& adresse) {
    if (auto geaendert = linuxstufe::appFensterEintrag(system_, befehl, adresse))
        eintragGeaendert_ = geaendert;
    linuxstufe::aufDieShellWarten(system_, eintragGeaendert_);
}

void LinuxStufen::standardBrowser(const std::string& adresse) {
    linuxstufe::standardBrowser(system_, adresse);
}

void linuxMain(LinuxDienste& system, const DienstSchluesselListe& schluessel) {
    LinuxStufen stufen(system);
    quendrel::main(system, stufen, schluessel);
}

}  // namespace quendrel
