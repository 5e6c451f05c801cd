// The app window's desktop entries.
#include "app_fenster_eintrag.h"

#include <algorithm>
#include <cstdint>

#include "app_fenster_kennung.h"
#include "app_kennung.h"
#include "desktop_eintrag.h"
#include "linux_browser.h"
#include "linux_meldung.h"
#include "linux_pfad.h"
#include "text.h"
#include "xdg.h"

namespace quendrel::linuxstufe {
namespace {

using std::chrono::milliseconds;

// Longer names than a file system's 255 bytes cannot be made.
constexpr std::size_t kNameHoechstens = 255;
// An entry is a few hundred bytes; the record two lines.
constexpr std::uint64_t kLesenHoechstens = 64 * 1024;

// GNOME Shell 43 reads changed desktop entries about five seconds after the change and has no
// call to read them sooner; a window that opens before then stays a nameless app until the shell
// has read them. Half a second more for a busy machine.
constexpr milliseconds kShellLiestNach{5500};

// Which entry the last start wrote, so that the next one can remove it when the address or the
// browser has changed (the id is made from both, and nothing else tells our entries apart), and
// the menu entry's window class, which a new download's installation writes again. One a line.
constexpr const char* kAufzeichnung = "app-fenster";

struct Aufzeichnung {
    std::string name;    // the hidden entry's file name
    std::string klasse;  // the menu entry's StartupWMClass; "" for none
};

std::string aufzeichnungsPfad(const std::string& daten) {
    return linux_pfad::verbinden({daten, "quendrel", kAufzeichnung});
}

Aufzeichnung aufzeichnungLesen(LinuxDienste& system, const std::string& pfad) {
    auto text = system.dateiLesen(pfad, kLesenHoechstens);
    if (!text) return {};
    const std::string_view t = *text;
    const std::size_t umbruch = std::min(t.find('\n'), t.size());
    const std::string_view rest = t.substr(std::min(umbruch + 1, t.size()));
    return {std::string(text::trimmen(t.substr(0, umbruch))),
            std::string(rest.substr(0, rest.find('\n')))};
}

// A value an entry holds as it is: no control character, which would break its line, and no
// backslash, which it would read as an escape. An app id has neither.
bool alsKlasseTauglich(std::string_view klasse) {
    return !klasse.empty() && std::none_of(klasse.begin(), klasse.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f || c == '\\';
    });
}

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

}  // namespace

std::string eintragsName(std::string_view sandbox, std::string_view kennung) {
    const std::string vorn = sandbox.empty() ? std::string() : std::string(sandbox) + ".";
    std::string name = vorn + std::string(kennung) + ".desktop";
    if (name.size() <= kNameHoechstens) return name;
    return vorn + "quendrel-app-fenster.desktop";
}

std::string fensterEintrag(const std::string& kopie, std::string_view fensterKlasse) {
    return desktopEintrag(kopie, fensterKlasse) + "NoDisplay=true\n";
}

std::string menueKlasse(LinuxDienste& system, const std::string& daten) {
    std::string klasse = aufzeichnungLesen(system, aufzeichnungsPfad(daten)).klasse;
    return alsKlasseTauglich(klasse) ? klasse : std::string();
}

EintragGeaendert appFensterEintrag(LinuxDienste& system, const BrowserBefehl& befehl,
                                   const std::string& adresse) {
    const std::string daten = xdg::datenHeim(system);
    if (daten.empty() || befehl.empty()) return {};
    const std::string sandbox = sandboxKennung(befehl);
    const std::string programm = programmVon(befehl);
    const std::string kennung =
        app_kennung::kennung(app_kennung::wort(sandbox + " " + linux_pfad::dateiname(programm)),
                             adresse, fenster_kennung::profilName(befehl, "/"));
    const std::string name = eintragsName(sandbox, kennung);
    // GNOME matches a sandboxed window by StartupWMClass only to an entry whose ID begins with
    // the sandbox's id and a dot, which the menu entry's never does: there the hidden entry is
    // the one that can name it.
    const std::string klasse = alsKlasseTauglich(kennung) ? kennung : std::string();
    const std::string menue = sandbox.empty() ? klasse : std::string();
    const std::string fenster = sandbox.empty() ? std::string() : klasse;

    const std::string anwendungen = linux_pfad::verbinden({daten, "applications"});
    const std::string aufzeichnung = aufzeichnungsPfad(daten);
    const std::string alterName = aufzeichnungLesen(system, aufzeichnung).name;
    if (!alterName.empty() && alterName != name &&
        istFensterEintrag(system, anwendungen, alterName)) {
        system.dateiLoeschen(linux_pfad::verbinden({anwendungen, alterName}));
    }

    EintragGeaendert geaendert;
    auto gemerkt = [&](Geschrieben g) {
        if (g.geaendert) geaendert = system.uhr();
        return g.steht;
    };
    const std::string kopie = linux_pfad::verbinden({daten, "quendrel", "quendrel"});
    (void)system.ordnerAnlegen(anwendungen);
    if (!gemerkt(schreibenWennAnders(system, linux_pfad::verbinden({anwendungen, name}),
                                     fensterEintrag(kopie, fenster)))) {
        return geaendert;
    }
    // The menu entry stands beside the installed copy it starts; without the copy there is none.
    if (system.pfadPruefen(kopie).istDatei()) {
        (void)gemerkt(schreibenWennAnders(system,
                                          linux_pfad::verbinden({anwendungen, "quendrel.desktop"}),
                                          desktopEintrag(kopie, menue)));
    }
    (void)system.ordnerAnlegen(linux_pfad::ordner(aufzeichnung));
    (void)schreibenWennAnders(system, aufzeichnung, name + "\n" + menue + "\n");
    return geaendert;
}

// Time spent since the change (a message the user read meanwhile) counts.
void aufDieShellWarten(LinuxDienste& system, const EintragGeaendert& geaendert) {
    if (!geaendert || !anzeigeDa(system)) return;
    const milliseconds rest =
        std::clamp(kShellLiestNach - (system.uhr() - *geaendert), milliseconds(0), kShellLiestNach);
    if (rest > milliseconds(0)) system.schlafen(rest);
}

}  // namespace quendrel::linuxstufe
