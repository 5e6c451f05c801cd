// Self-installation on Linux.
#include "linux_installation.h"

#include "app_fenster_eintrag.h"
#include "desktop_eintrag.h"
#include "kopie.h"
#include "linux_meldung.h"
#include "linux_pfad.h"
#include "suchpfad.h"
#include "symbole.h"
#include "texte.h"
#include "xdg.h"

namespace quendrel::linuxstufe {
namespace {

// An entry is a few hundred bytes.
constexpr std::uint64_t kEintragHoechstens = 64 * 1024;

struct Orte {
    std::string kopie;        // $XDG_DATA_HOME/quendrel/quendrel
    std::string serverJson;   // $XDG_DATA_HOME/quendrel/server.json
    std::string symbole;      // $XDG_DATA_HOME/icons/hicolor
    std::string anwendungen;  // $XDG_DATA_HOME/applications
};

Orte orteUnter(const std::string& daten) {
    return {.kopie = linux_pfad::verbinden({daten, "quendrel", "quendrel"}),
            .serverJson = linux_pfad::verbinden({daten, "quendrel", "server.json"}),
            .symbole = linux_pfad::verbinden({daten, "icons", "hicolor"}),
            .anwendungen = linux_pfad::verbinden({daten, "applications"})};
}

// The kernel's own path and the one built from the variables may differ in text (a link in
// XDG_DATA_HOME, a doubled slash) and still name the same file.
bool istInstallierteKopie(LinuxDienste& system, const std::string& eigenerPfad,
                          const std::string& kopie) {
    if (eigenerPfad == kopie) return true;
    return system.pfadPruefen(eigenerPfad).gibtEs && system.pfadPruefen(kopie).gibtEs &&
           system.gleicheDatei(eigenerPfad, kopie);
}

// A folder that cannot be made shows as the failed write that follows.
bool inOrdnerSchreiben(LinuxDienste& system, const std::string& ordner, const char* name,
                       std::string_view inhalt, Rechte rechte) {
    (void)system.ordnerAnlegen(ordner);
    return sicherSchreiben(system, linux_pfad::verbinden({ordner, name}), inhalt, rechte);
}

// Each size on its own: an icon that cannot be written leaves the theme with the others.
void symboleSchreiben(LinuxDienste& system, const std::string& hicolor) {
    for (const symbole::PngBild& bild : symbole::pngBilder(symbole::eingebautesIco())) {
        const std::string n = std::to_string(bild.groesse);
        inOrdnerSchreiben(system, linux_pfad::verbinden({hicolor, n + "x" + n, "apps"}),
                          "quendrel.png", bild.bytes, Rechte::gewoehnlich);
    }
    inOrdnerSchreiben(system, linux_pfad::verbinden({hicolor, "scalable", "apps"}), "quendrel.svg",
                      symbole::eingebautesSvg(), Rechte::gewoehnlich);
}

// Starts the program if it is on PATH and waits for it; whether it worked changes nothing.
void werkzeugLaufen(LinuxDienste& system, std::string_view name,
                    std::vector<std::string> argumente) {
    std::string programm = programmSuchen(system, name);
    if (programm.empty()) return;
    (void)system.starten(Start{.programm = std::move(programm),
                               .argumente = std::move(argumente),
                               .warten = Warten::bisEnde});
}

// Only into a desktop folder that is there: making one would put a folder into the home that
// the desktop does not show. File managers start an entry on the desktop only when it may be
// run, and GNOME's desktop only when it is also marked trusted; the mark belongs to the file
// just written, so it is set anew each time.
void aufDenDesktop(LinuxDienste& system, const std::string& eintrag) {
    const std::string desktop = xdg::desktopOrdner(system);
    if (desktop.empty() || !system.pfadPruefen(desktop).istOrdner) return;
    const std::string datei = linux_pfad::verbinden({desktop, "quendrel.desktop"});
    if (!sicherSchreiben(system, datei, eintrag, Rechte::ausfuehrbar)) return;
    werkzeugLaufen(system, "gio", {"set", datei, "metadata::trusted", "true"});
}

}  // namespace

// clang-format off
std::string desktopEintrag(const std::string& kopie, std::string_view fensterKlasse) {
    std::string eintrag = std::string("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Quendrel\n"
                                      "Comment=") + kEintragKommentar + "\n"
                          "Exec=" + desktop::execFuer(kopie) + "\n"
                          "Icon=quendrel\n"
                          "Terminal=false\n"
                          "Categories=Network;Chat;InstantMessaging;\n";
    if (!fensterKlasse.empty()) eintrag += "StartupWMClass=" + std::string(fensterKlasse) + "\n";
    return eintrag;
}
// clang-format on

Geschrieben schreibenWennAnders(LinuxDienste& system, const std::string& pfad,
                                std::string_view inhalt) {
    if (auto da = system.dateiLesen(pfad, kEintragHoechstens); da && *da == inhalt)
        return {.steht = true};
    const bool ok = sicherSchreiben(system, pfad, inhalt, Rechte::gewoehnlich);
    return {.steht = ok, .geaendert = ok};
}

// The copy and the record it needs come first: the icons and entries would only point at a
// program that is not there or cannot open anything.
EintragGeaendert installieren(LinuxDienste& system, const std::string& eigenerPfad,
                              const GeladenesZiel& ziel) {
    const std::string daten = xdg::datenHeim(system);
    if (daten.empty()) return {};
    const Orte orte = orteUnter(daten);
    if (istInstallierteKopie(system, eigenerPfad, orte.kopie)) return {};

    (void)system.ordnerAnlegen(linux_pfad::ordner(orte.kopie));
    if (!sicherKopieren(system, eigenerPfad, orte.kopie, Rechte::ausfuehrbar)) return {};
    if (!zielMitgeben(system, ziel, orte.serverJson)) return {};

    symboleSchreiben(system, orte.symbole);
    const std::string eintrag = desktopEintrag(orte.kopie, menueKlasse(system, daten));
    // The message tells the user to start the app from the menu: without the entry there it
    // would not be true, and the stage ends as silently as when the copy fails.
    (void)system.ordnerAnlegen(orte.anwendungen);
    const Geschrieben menue = schreibenWennAnders(
        system, linux_pfad::verbinden({orte.anwendungen, "quendrel.desktop"}), eintrag);
    if (!menue.steht) return {};
    const EintragGeaendert geaendert =
        menue.geaendert ? EintragGeaendert(system.uhr()) : std::nullopt;
    aufDenDesktop(system, eintrag);

    // The menus and the icon theme read caches where there are any; without index.theme in the
    // user's own hicolor folder the icon cache tool would refuse it.
    werkzeugLaufen(system, "update-desktop-database", {orte.anwendungen});
    werkzeugLaufen(system, "gtk-update-icon-cache", {"-f", "-t", orte.symbole});

    meldung(system, kEingerichtetLinux);
    return geaendert;
}

}  // namespace quendrel::linuxstufe
