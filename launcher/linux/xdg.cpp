// The XDG Base Directory folders.
#include "xdg.h"

#include <algorithm>
#include <cstdint>

#include "linux_pfad.h"

namespace quendrel::xdg {
namespace {

std::string absolut(LinuxDienste& system, const char* name) {
    std::string wert = system.umgebungsVariable(name).value_or("");
    return linux_pfad::istAbsolut(wert) ? wert : std::string{};
}

// The file holds a handful of short lines; anything far larger is no such file.
constexpr std::uint64_t kUserDirsHoechstens = 64 * 1024;

std::string_view getrimmt(std::string_view s) {
    const std::size_t anfang = s.find_first_not_of(" \t");
    if (anfang == std::string_view::npos) return {};
    return s.substr(anfang, s.find_last_not_of(" \t") - anfang + 1);
}

std::string_view ohneSchlussStriche(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}

// The text between the double quotes of a shell word that must be nothing but that quoted text,
// with the escapes a shell undoes inside double quotes undone. "$HOME" at the start (followed by
// '/' or the end) is replaced by `heim`; any other '$' or a '`' would need a shell to expand it.
std::optional<std::string> wertInAnfuehrung(std::string_view wort, std::string_view heim) {
    if (wort.size() < 2 || wort.front() != '"') return std::nullopt;
    std::string wert;
    std::size_t i = 1;
    const bool mitHeim = wort.substr(i, 5) == "$HOME" && i + 5 < wort.size() &&
                         (wort[i + 5] == '/' || wort[i + 5] == '"');
    if (mitHeim) i += 5;
    for (; i < wort.size(); ++i) {
        const char c = wort[i];
        if (c == '"') break;
        if (c == '$' || c == '`') return std::nullopt;
        if (c == '\\' && i + 1 < wort.size()) {
            const char n = wort[++i];
            if (n != '"' && n != '\\' && n != '$' && n != '`') wert += c;
            wert += n;
            continue;
        }
        wert += c;
    }
    if (i + 1 != wort.size()) return std::nullopt;  // no closing quote, or text after it
    if (mitHeim) {
        if (heim.empty()) return std::nullopt;
        return std::string(heim) + wert;
    }
    if (!linux_pfad::istAbsolut(wert)) return std::nullopt;
    return wert;
}

std::string oderUnterHeim(LinuxDienste& system, const char* name, std::string_view unterHeim) {
    std::string wert = absolut(system, name);
    if (!wert.empty()) return wert;
    const std::string h = heim(system);
    return h.empty() ? std::string{} : linux_pfad::verbinden({h, unterHeim});
}

}  // namespace

// Like GLib, and so like the desktop that shows the menu: a HOME that is set counts as it is,
// only an unset one is looked up. Relative, neither is any place to install to.
std::string heim(LinuxDienste& system) {
    if (system.umgebungsVariable("HOME")) return absolut(system, "HOME");
    std::string konto = system.kontoHeim();
    return linux_pfad::istAbsolut(konto) ? konto : std::string{};
}

std::string datenHeim(LinuxDienste& system) {
    return oderUnterHeim(system, "XDG_DATA_HOME", ".local/share");
}

std::string konfigHeim(LinuxDienste& system) {
    return oderUnterHeim(system, "XDG_CONFIG_HOME", ".config");
}

std::vector<std::string> datenOrdner(LinuxDienste& system) {
    const std::string liste = system.umgebungsVariable("XDG_DATA_DIRS").value_or("");
    std::vector<std::string> ordner;
    std::size_t anfang = 0;
    while (anfang <= liste.size()) {
        const std::size_t ende = std::min(liste.find(':', anfang), liste.size());
        const std::string eintrag = liste.substr(anfang, ende - anfang);
        if (linux_pfad::istAbsolut(eintrag)) ordner.push_back(eintrag);
        anfang = ende + 1;
    }
    if (ordner.empty()) return {"/usr/local/share", "/usr/share"};
    return ordner;
}

// The shell that sources the file keeps the last assignment; a line it could not take without
// running something is passed over rather than guessed at.
std::optional<std::string> desktopAusUserDirs(std::string_view text, std::string_view heim) {
    constexpr std::string_view kSchluessel = "XDG_DESKTOP_DIR=";
    std::optional<std::string> ordner;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        const std::size_t ende = std::min(text.find('\n', anfang), text.size());
        const std::string_view zeile = getrimmt(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
        if (zeile.substr(0, kSchluessel.size()) != kSchluessel) continue;
        if (auto wert = wertInAnfuehrung(zeile.substr(kSchluessel.size()), heim))
            ordner = std::move(wert);
    }
    return ordner;
}

std::string desktopOrdner(LinuxDienste& system) {
    const std::string h = heim(system);
    const std::string konfig = konfigHeim(system);
    if (!konfig.empty()) {
        auto text = system.dateiLesen(linux_pfad::verbinden({konfig, "user-dirs.dirs"}),
                                      kUserDirsHoechstens);
        if (text) {
            if (auto ordner = desktopAusUserDirs(*text, h)) {
                if (ohneSchlussStriche(*ordner) == ohneSchlussStriche(h)) return {};
                return std::move(*ordner);
            }
        }
    }
    return h.empty() ? std::string{} : linux_pfad::verbinden({h, "Desktop"});
}

}  // namespace quendrel::xdg
