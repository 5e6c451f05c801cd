// The app window's desktop entry on Wayland.
#include "app_fenster_eintrag.h"

#include <algorithm>
#include <cstdint>

#include "app_fenster_kennung.h"
#include "app_kennung.h"
#include "desktop_eintrag.h"
#include "kopie.h"
#include "linux_browser.h"
#include "linux_installation.h"
#include "linux_pfad.h"
#include "text.h"
#include "xdg.h"

namespace quendrel::linuxstufe {
namespace {

// Longer names than a file system's 255 bytes cannot be made.
constexpr std::size_t kNameHoechstens = 255;
// An entry is a few hundred bytes; the record a file name.
constexpr std::uint64_t kLesenHoechstens = 64 * 1024;

// Which entry the last start wrote, so that the next one can remove it when the address or the
// browser has changed: the id is made from both, and nothing else tells our entries apart.
constexpr const char* kAufzeichnung = "app-fenster";

// Only a name this code could have written, of a file that reads as one of its entries, is
// removed: never the menu entry, never a file outside the folder or a browser's own entry.
bool istFensterEintrag(LinuxDienste& system, const std::string& anwendungen,
                       std::string_view name) {
    if (!name.ends_with(".desktop") || name == "quendrel.desktop" || name == ".desktop" ||
        name.find('/') != std::string_view::npos || name.size() > kNameHoechstens) {
        return false;
    }
    auto eintrag = system.dateiLesen(linux_pfad::verbinden({anwendungen, std::string(name)}),
                                     kLesenHoechstens);
    return eintrag && desktop::wertLesen(*eintrag, "Name") == "Quendrel" &&
           desktop::wertLesen(*eintrag, "NoDisplay") == "true";
}

// The file is written only when its text changes: most starts open the same window again.
bool schreibenWennAnders(LinuxDienste& system, const std::string& pfad, std::string_view inhalt) {
    if (auto da = system.dateiLesen(pfad, kLesenHoechstens); da && *da == inhalt) return true;
    return sicherSchreiben(system, pfad, inhalt, Rechte::gewoehnlich);
}

}  // namespace

std::string eintragsName(std::string_view sandbox, std::string_view kennung) {
    const std::string vorn = sandbox.empty() ? std::string() : std::string(sandbox) + ".";
    std::string name = vorn + std::string(kennung) + ".desktop";
    if (name.size() <= kNameHoechstens) return name;
    return vorn + "quendrel-app-fenster.desktop";
}

std::string fensterEintrag(const std::string& kopie, std::string_view kennung) {
    return desktopEintrag(kopie, kennung) + "NoDisplay=true\n";
}

void appFensterEintrag(LinuxDienste& system, const BrowserBefehl& befehl,
                       const std::string& adresse) {
    const std::string daten = xdg::datenHeim(system);
    if (daten.empty() || befehl.empty()) return;
    const std::string sandbox = sandboxKennung(befehl);
    const std::string programm = programmVon(befehl);
    const std::string kennung =
        app_kennung::kennung(app_kennung::wort(sandbox + " " + linux_pfad::dateiname(programm)),
                             adresse, fenster_kennung::profilName(befehl, "/"));
    const std::string name = eintragsName(sandbox, kennung);

    const std::string anwendungen = linux_pfad::verbinden({daten, "applications"});
    const std::string aufzeichnung = linux_pfad::verbinden({daten, "quendrel", kAufzeichnung});
    if (auto alt = system.dateiLesen(aufzeichnung, kLesenHoechstens)) {
        const std::string_view alterName = text::trimmen(*alt);
        if (alterName != name && istFensterEintrag(system, anwendungen, alterName)) {
            system.dateiLoeschen(linux_pfad::verbinden({anwendungen, std::string(alterName)}));
        }
    }

    const std::string kopie = linux_pfad::verbinden({daten, "quendrel", "quendrel"});
    (void)system.ordnerAnlegen(anwendungen);
    if (!schreibenWennAnders(system, linux_pfad::verbinden({anwendungen, name}),
                             fensterEintrag(kopie, kennung))) {
        return;
    }
    (void)system.ordnerAnlegen(linux_pfad::ordner(aufzeichnung));
    (void)schreibenWennAnders(system, aufzeichnung, name + "\n");
}

}  // namespace quendrel::linuxstufe
