// Browser discovery on Linux.
#include "linux_browser.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app_kennung.h"
#include "browser_art.h"
#include "desktop_eintrag.h"
#include "linux_pfad.h"
#include "suchpfad.h"
#include "text.h"
#include "xdg.h"

namespace quendrel::linuxstufe {
namespace {

// A browser's entry is a few KiB; what is far larger is no entry to read.
constexpr std::uint64_t kEintragHoechstens = 64 * 1024;

// The Chromium family as its packages name their programs, in the order they are tried.
constexpr std::array<std::string_view, 9> kBrowserProgramme = {
    "microsoft-edge-stable", "microsoft-edge", "google-chrome-stable",
    "google-chrome",         "brave-browser",  "chromium",
    "chromium-browser",      "vivaldi-stable", "vivaldi",
};

// The desktop-file id of the default browser, or "" when xdg-settings names none. With no
// browser set it may fail or print nothing at all; anything but one valid id is no answer.
std::string standardId(LinuxDienste& system) {
    auto ausgabe = system.starten(Start{
        .programm = "xdg-settings",
        .argumente = {"get", "default-web-browser"},
        .warten = Warten::mitAusgabe,
    });
    if (!ausgabe) return {};
    const std::string_view id = text::trimmen(*ausgabe);
    if (id.find('\n') != std::string_view::npos || desktop::idPfade(id).empty()) return {};
    return std::string(id);
}

// The entry's text: the first reading of the id that is a file that can be read, in the user's
// data folder first, then in each of the system's in their order, as GLib looks it up. An entry
// marked Hidden has been deleted, and with it the same id in every later folder.
std::optional<Bytes> eintragLesen(LinuxDienste& system, std::string_view id) {
    std::vector<std::string> orte = xdg::datenOrdner(system);
    if (std::string heim = xdg::datenHeim(system); !heim.empty()) orte.insert(orte.begin(), heim);
    const std::vector<std::string> relativ = desktop::idPfade(id);
    for (const std::string& ort : orte) {
        for (const std::string& r : relativ) {
            const std::string pfad = linux_pfad::verbinden({ort, "applications", r});
            if (!system.pfadPruefen(pfad).gibtEs) continue;
            auto eintrag = system.dateiLesen(pfad, kEintragHoechstens);
            if (!eintrag) continue;
            if (desktop::wertLesen(*eintrag, "Hidden") == "true") return std::nullopt;
            return std::move(*eintrag);
        }
    }
    return std::nullopt;
}

// Every word of the entry's Exec but its field codes, or nothing when it has none to give.
BrowserBefehl eintragsBefehl(const Bytes& eintrag) {
    const std::optional<std::string> exec = desktop::wertLesen(eintrag, "Exec");
    return exec ? desktop::execZerlegen(*exec) : BrowserBefehl{};
}

// Where the program itself stands: after `env` and its VAR=value words, if the command has them.
std::size_t programmStelle(const BrowserBefehl& befehl) {
    if (befehl.empty() || linux_pfad::dateiname(befehl.front()) != "env") return 0;
    std::size_t i = 1;
    while (i < befehl.size() && !befehl[i].starts_with('-') &&
           befehl[i].find('=') != std::string::npos) {
        ++i;
    }
    return i;
}

bool nurAus(std::string_view s, std::string_view erlaubt) {
    return !s.empty() && s.find_first_not_of(erlaubt) == std::string_view::npos;
}

// A Flatpak application id: reverse-DNS, two or more elements of letters, digits, '_' and '-'.
bool istAppId(std::string_view id) {
    constexpr std::string_view zeichen =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::size_t elemente = 0;
    while (true) {
        const std::size_t punkt = std::min(id.find('.'), id.size());
        if (!nurAus(id.substr(0, punkt), zeichen)) return false;
        ++elemente;
        if (punkt == id.size()) return elemente >= 2;
        id.remove_prefix(punkt + 1);
    }
}

// A snap's name (lower-case letters, digits, '-'), with the instance key of a parallel install
// after '_' (lower-case letters and digits).
bool istSnapName(std::string_view name) {
    constexpr std::string_view zeichen = "abcdefghijklmnopqrstuvwxyz0123456789-";
    const std::string_view schluesselZeichen = zeichen.substr(0, zeichen.size() - 1);
    const std::size_t strich = name.find('_');
    if (strich == std::string_view::npos) return nurAus(name, zeichen);
    return nurAus(name.substr(0, strich), zeichen) &&
           nurAus(name.substr(strich + 1), schluesselZeichen);
}

// The first word after `nach` that is no option, or the end.
std::size_t naechstesWort(const BrowserBefehl& befehl, std::size_t nach) {
    std::size_t i = nach + 1;
    while (i < befehl.size() && befehl[i].starts_with('-')) ++i;
    return i;
}

// The APPID of `flatpak [OPTION…] run [OPTION…] APPID …`, or "".
std::string flatpakAppId(const BrowserBefehl& befehl) {
    const std::size_t programm = programmStelle(befehl);
    if (programm >= befehl.size() || linux_pfad::dateiname(befehl[programm]) != "flatpak") {
        return {};
    }
    const std::size_t run = naechstesWort(befehl, programm);
    if (run >= befehl.size() || befehl[run] != "run") return {};
    const std::size_t appId = naechstesWort(befehl, run);
    if (appId >= befehl.size() || !istAppId(befehl[appId])) return {};
    return befehl[appId];
}

// The snap of `/snap/bin/NAME` (or `/snap/bin/NAME.APP` for an app named apart), or "".
std::string snapName(const BrowserBefehl& befehl) {
    constexpr std::string_view snapBin = "/snap/bin/";
    const std::size_t i = programmStelle(befehl);
    if (i >= befehl.size() || !befehl[i].starts_with(snapBin)) return {};
    const std::string_view befehlsName = std::string_view(befehl[i]).substr(snapBin.size());
    const std::string_view name = befehlsName.substr(0, befehlsName.find('.'));
    return istSnapName(name) ? std::string(name) : std::string();
}

}  // namespace

StandardBrowserInfo standardBrowserFinden(LinuxDienste& system) {
    const std::string id = standardId(system);
    if (id.empty()) return {};
    const std::optional<Bytes> eintrag = eintragLesen(system, id);
    BrowserBefehl befehl = eintrag ? eintragsBefehl(*eintrag) : BrowserBefehl{};
    // An entry that is missing or gives no command still tells the family by its id.
    if (befehl.empty()) return {{}, browserArt(id)};
    std::string art = browserArt(id + " " + programmVon(befehl));
    // A Flatpak's entry and program say nothing of the family ("com.microsoft.Edge.desktop",
    // "flatpak"); its application id does.
    if (app_kennung::istChromiumFlatpak(flatpakAppId(befehl))) art = "chromium";
    return {std::move(befehl), std::move(art)};
}

BrowserBefehl browserSuchen(LinuxDienste& system) {
    for (std::string_view name : kBrowserProgramme) {
        std::string gefunden = programmSuchen(system, name);
        if (!gefunden.empty()) return {std::move(gefunden)};
    }
    return {};
}

std::string profilOrdner(LinuxDienste& system, const BrowserBefehl& befehl) {
    // A sandboxed browser cannot reach ~/.config: a Flatpak app may write only below its own
    // ~/.var/app/APPID, a strictly confined snap no hidden folder of the home but its own
    // ~/snap/NAME; there `common` outlives every refresh, where a revision's folder is copied.
    if (const std::string heim = xdg::heim(system); !heim.empty()) {
        if (const std::string appId = flatpakAppId(befehl); !appId.empty()) {
            return linux_pfad::verbinden({heim, ".var/app", appId, "config/quendrel/Profil"});
        }
        if (const std::string name = snapName(befehl); !name.empty()) {
            return linux_pfad::verbinden({heim, "snap", name, "common/quendrel/Profil"});
        }
    }
    // Like the Windows profile without AppData: relative when no configuration folder is known.
    return linux_pfad::verbinden({xdg::konfigHeim(system), "quendrel", "Profil"});
}

void standardBrowser(LinuxDienste& system, const std::string& adresse) {
    (void)system.starten(Start{.programm = "xdg-open", .argumente = {adresse}});
}

std::string sandboxKennung(const BrowserBefehl& befehl) {
    std::string appId = flatpakAppId(befehl);
    return appId.empty() ? snapName(befehl) : appId;
}

std::string programmVon(const BrowserBefehl& befehl) {
    const std::size_t stelle = programmStelle(befehl);
    return stelle < befehl.size() ? befehl[stelle] : std::string();
}

}  // namespace quendrel::linuxstufe
