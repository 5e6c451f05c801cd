// Desktop entries.
#include "desktop_eintrag.h"

#include <algorithm>

namespace quendrel::desktop {
namespace {

constexpr std::string_view kGruppe = "[Desktop Entry]";
constexpr std::string_view kEndung = ".desktop";
// Each dash doubles the readings of an id; real ids have a few, a hostile one may have many.
constexpr std::size_t kHoechstensLesarten = 64;
// Files and addresses; then icon, name and entry location, and the deprecated codes.
constexpr std::string_view kAdressCodes = "fFuU";
constexpr std::string_view kAndereCodes = "ickdDnNvm";

// The characters the Desktop Entry rules reserve in Exec: an argument holding one must be quoted.
bool istReserviert(char c) {
    constexpr std::string_view reserviert = " \t\n\"'\\><~|&;$*?#()`";
    return reserviert.find(c) != std::string_view::npos;
}

// Inside double quotes '"', '`', '$' and '\' take a backslash.
std::string quoten(std::string_view argument) {
    bool noetig = argument.empty();
    for (char c : argument) noetig = noetig || istReserviert(c);
    if (!noetig) return std::string(argument);
    std::string r = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

// A '%' would start a field code.
std::string prozentVerdoppeln(std::string_view s) {
    std::string r;
    for (char c : s) {
        r += c;
        if (c == '%') r += '%';
    }
    return r;
}

// The general escapes of a string value, which a reader undoes before it splits Exec.
std::string alsZeichenkette(std::string_view s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

std::string_view ohneRand(std::string_view s) {
    constexpr std::string_view rand = " \t\r";
    const std::size_t anfang = s.find_first_not_of(rand);
    if (anfang == std::string_view::npos) return {};
    return s.substr(anfang, s.find_last_not_of(rand) - anfang + 1);
}

// Undoes the string escapes. A backslash before anything else stays with what follows, for
// Exec's quoting to read next: many files write \" for a quote where \\" is the strict form.
std::string zeichenketteLesen(std::string_view wert) {
    std::string r;
    for (std::size_t i = 0; i < wert.size(); ++i) {
        if (wert[i] != '\\' || i + 1 == wert.size()) {
            r += wert[i];
            continue;
        }
        switch (const char c = wert[++i]) {
            case 's': r += ' '; break;
            case 'n': r += '\n'; break;
            case 't': r += '\t'; break;
            case 'r': r += '\r'; break;
            case '\\': r += '\\'; break;
            default: r += '\\'; r += c;
        }
    }
    return r;
}

// Words are separated by spaces; tabs and line feeds separate too, as a shell would take them.
bool trennt(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes only these take a backslash; before anything else it stands for itself.
bool maskierbar(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// The words with their quotes undone; nothing for a quote left open. Outside quotes every
// character but the separators and '"' is taken as it stands: no shell ever reads these words.
std::optional<std::vector<std::string>> entquoten(std::string_view exec) {
    std::vector<std::string> woerter;
    std::optional<std::string> wort;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (trennt(exec[i])) {
            if (wort) woerter.push_back(std::move(*wort));
            wort.reset();
            continue;
        }
        if (!wort) wort.emplace();
        if (exec[i] != '"') {
            *wort += exec[i];
            continue;
        }
        for (++i;; ++i) {
            if (i == exec.size()) return std::nullopt;
            if (exec[i] == '"') break;
            if (exec[i] == '\\' && i + 1 < exec.size() && maskierbar(exec[i + 1])) ++i;
            *wort += exec[i];
        }
    }
    if (wort) woerter.push_back(std::move(*wort));
    return woerter;
}

// One word after its field codes.
struct Wort {
    std::string text;
    bool faellt = false;  // made of field codes or a Flatpak marker alone: no word at all
};

// Field codes are expanded after the quotes are undone. We give no address, icon, name or
// entry location: each code stands for nothing, so "%i" brings no "--icon" either. A code the
// Desktop Entry rules do not list makes the whole line invalid, and %F and %U must stand alone.
std::optional<Wort> feldcodesLesen(std::string_view roh) {
    Wort wort;
    if (roh == "@@u" || roh == "@@") {
        wort.faellt = true;
        return wort;
    }
    for (std::size_t i = 0; i < roh.size(); ++i) {
        if (roh[i] != '%') {
            wort.text += roh[i];
            continue;
        }
        if (++i == roh.size()) return std::nullopt;
        const char code = roh[i];
        if (code == '%') {
            wort.text += '%';
        } else if (kAdressCodes.find(code) != std::string_view::npos) {
            if ((code == 'F' || code == 'U') && roh.size() != 2) return std::nullopt;
        } else if (kAndereCodes.find(code) == std::string_view::npos) {
            return std::nullopt;
        }
    }
    wort.faellt = wort.text.empty() && !roh.empty();
    return wort;
}

std::optional<std::vector<Wort>> execLesen(std::string_view exec) {
    auto roh = entquoten(exec);
    if (!roh) return std::nullopt;
    std::vector<Wort> woerter;
    for (const std::string& r : *roh) {
        auto wort = feldcodesLesen(r);
        if (!wort) return std::nullopt;
        woerter.push_back(std::move(*wort));
    }
    return woerter;
}

// A name that stays inside its folder: neither "." nor ".." nor empty.
bool istName(std::string_view teil) { return !teil.empty() && teil != "." && teil != ".."; }

// Each dash of `rest` may stay or become a folder boundary; the readings in a fixed order,
// the fewest and earliest boundaries first along each branch.
void lesartenAnhaengen(std::string_view rest, const std::string& davor,
                       std::vector<std::string>& pfade) {
    if (pfade.size() >= kHoechstensLesarten) return;
    pfade.push_back(davor + std::string(rest));
    for (std::size_t strich = rest.find('-'); strich != std::string_view::npos;
         strich = rest.find('-', strich + 1)) {
        const std::string_view ordner = rest.substr(0, strich);
        if (!istName(ordner)) continue;
        lesartenAnhaengen(rest.substr(strich + 1), davor + std::string(ordner) + "/", pfade);
    }
}

}  // namespace

std::string execArgument(std::string_view argument) {
    return alsZeichenkette(prozentVerdoppeln(quoten(argument)));
}

// GLib (2.74 at least) looks for the program before it turns "%%" back into "%", and refuses to
// load an entry whose program it cannot find: a path holding '%' must therefore not stand first.
// /bin/sh is there on every system and passes its $0 on unchanged, whatever it holds; env would
// take a path holding '=' for an assignment. Other paths stand alone, as the rules expect.
std::string execFuer(const std::string& programm) {
    if (programm.find('%') == std::string::npos) return execArgument(programm);
    return "/bin/sh -c " + execArgument("exec \"$0\"") + " " + execArgument(programm);
}

std::optional<std::string> wertLesen(std::string_view eintrag, std::string_view schluessel) {
    std::optional<std::string> gefunden;
    bool inGruppe = false;
    while (!eintrag.empty()) {
        const std::size_t ende = std::min(eintrag.find('\n'), eintrag.size());
        const std::string_view zeile = ohneRand(eintrag.substr(0, ende));
        eintrag.remove_prefix(std::min(ende + 1, eintrag.size()));
        if (zeile.empty() || zeile.front() == '#') continue;
        if (zeile.front() == '[') {
            inGruppe = zeile == kGruppe;
            continue;
        }
        const std::size_t gleich = zeile.find('=');
        if (!inGruppe || gleich == std::string_view::npos) continue;
        if (ohneRand(zeile.substr(0, gleich)) != schluessel) continue;
        // A key may stand only once in a group; readers disagree on which one counts, so
        // neither does.
        if (gefunden) return std::nullopt;
        gefunden = zeichenketteLesen(ohneRand(zeile.substr(gleich + 1)));
    }
    return gefunden;
}

std::vector<std::string> execZerlegen(std::string_view exec) {
    auto woerter = execLesen(exec);
    if (!woerter) return {};
    std::vector<std::string> r;
    for (Wort& wort : *woerter) {
        if (!wort.faellt) r.push_back(std::move(wort.text));
    }
    return r;
}

std::vector<std::string> idPfade(std::string_view id) {
    // The id comes from another program's output: it must never lead out of the folder.
    if (id.size() <= kEndung.size() || !id.ends_with(kEndung) ||
        id.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return {};
    }
    std::vector<std::string> pfade;
    lesartenAnhaengen(id, "", pfade);
    return pfade;
}

}  // namespace quendrel::desktop
