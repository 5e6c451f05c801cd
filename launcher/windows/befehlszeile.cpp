// Child-program starts, the portable half.
#include "befehlszeile.h"

#include <optional>

#include "pfad.h"
#include "text.h"
#include "texte.h"

namespace quendrel {
namespace {

bool brauchtAnfuehrung(std::string_view a) { return a.find_first_of(" \t") != a.npos; }

// The C run-time reads backslashes literally unless a run of them ends at a double quote; only
// such runs are doubled, so paths keep their single backslashes.
std::string maskiert(std::string_view a, bool umschlossen) {
    std::string r;
    std::size_t rueckstriche = 0;
    for (char c : a) {
        if (c == '\\') {
            ++rueckstriche;
        } else {
            if (c == '"') r.append(rueckstriche + 1, '\\');
            rueckstriche = 0;
        }
        r += c;
    }
    // The closing quote added below would otherwise be taken as escaped.
    if (umschlossen) r.append(rueckstriche, '\\');
    return r;
}

bool hatOrdner(std::string_view programm) {
    return programm.find_first_of(":\\/") != programm.npos;
}

// A dot in the last element, which a drive colon also ends.
bool hatEndung(std::string_view pfad) {
    const auto punkt = pfad.rfind('.');
    if (punkt == pfad.npos) return false;
    const auto trenner = pfad.find_last_of(":\\/");
    return trenner == pfad.npos || trenner < punkt;
}

bool istAusfuehrbar(std::string_view endung, const std::vector<std::string>& endungen) {
    if (endung.empty()) return false;
    for (const auto& e : endungen) {
        if (text::gleichOhneGross(endung, e)) return true;
    }
    return false;
}

// The candidate itself when it names its extension and exists, else the first candidate plus an
// executable extension that exists; a folder is never a match.
std::optional<std::string> kandidatFinden(System& system, const std::string& kandidat,
                                          const std::vector<std::string>& endungen) {
    if (hatEndung(kandidat) && system.pfadPruefen(kandidat).istDatei()) return kandidat;
    for (const auto& e : endungen) {
        if (system.pfadPruefen(kandidat + e).istDatei()) return kandidat + e;
    }
    return std::nullopt;
}

// PATH as Windows reads it: a ';' inside double quotes belongs to the folder name, and the quotes
// themselves are dropped.
std::vector<std::string> suchpfadTeilen(std::string_view suchpfad) {
    std::vector<std::string> teile(1);
    bool inAnfuehrung = false;
    for (char c : suchpfad) {
        if (c == '"') {
            inAnfuehrung = !inAnfuehrung;
        } else if (c == ';' && !inAnfuehrung) {
            teile.emplace_back();
        } else {
            teile.back() += c;
        }
    }
    return teile;
}

// A relative folder is tested where the system would look for it: below the current folder.
// Drive-relative and rooted ones are left for the system to complete.
std::string zumPruefen(System& system, const std::string& pfad) {
    if (pfad::istAbsolut(pfad) || !pfad::laufwerk(pfad).empty() || pfad::istTrenner(pfad.front())) {
        return pfad;
    }
    return pfad::verbinden({system.aktuellerOrdner(), pfad});
}

Ergebnis<std::string> nameSuchen(System& system, const std::string& programm,
                                 const std::vector<std::string>& endungen) {
    // A program in the current folder is never run: that is where a planted file would lie. It is
    // only looked for, so that a name it shadows can be refused instead of silently resolved.
    std::optional<std::string> hier;
    if (!system.umgebungsVariable("NoDefaultCurrentDirectoryInExePath")) {
        hier =
            kandidatFinden(system, pfad::verbinden({system.aktuellerOrdner(), programm}), endungen);
    }
    for (const auto& ordner : suchpfadTeilen(system.umgebungsVariable("PATH").value_or(""))) {
        if (ordner.empty()) continue;
        const auto gefunden = kandidatFinden(
            system, zumPruefen(system, pfad::verbinden({ordner, programm})), endungen);
        if (!gefunden) continue;
        if (hier && !system.gleicheDatei(*hier, *gefunden))
            return Fehler{genannt(programm, kNurRelativ)};
        if (!pfad::istAbsolut(ordner)) return Fehler{genannt(programm, kNurRelativ)};
        return *gefunden;
    }
    return Fehler{genannt(programm, hier ? kNurRelativ : kNichtGefunden)};
}

}  // namespace

std::string argumentQuoten(std::string_view argument) {
    if (argument.empty()) return "\"\"";
    const bool umschliessen = brauchtAnfuehrung(argument);
    std::string inhalt = maskiert(argument, umschliessen);
    return umschliessen ? "\"" + inhalt + "\"" : inhalt;
}

// The C run-time reads argv[0] by a rule of its own: up to the next double quote when it starts
// with one, else up to white space, with no backslash escapes. A path with spaces must stay one
// argv[0], and its backslashes must arrive as they are.
std::string programmQuoten(std::string_view programm) {
    if (programm.empty()) return "\"\"";
    if (!brauchtAnfuehrung(programm)) return std::string(programm);
    return "\"" + std::string(programm) + "\"";
}

std::string befehlszeileBauen(std::string_view programm,
                              const std::vector<std::string>& argumente) {
    std::string r = programmQuoten(programm);
    for (const auto& a : argumente) r += ' ' + argumentQuoten(a);
    return r;
}

std::vector<std::string> ausfuehrbareEndungen(std::string_view pathext) {
    if (pathext.empty()) return {".com", ".exe", ".bat", ".cmd"};
    std::vector<std::string> r;
    const std::string klein = text::klein(pathext);
    std::size_t anfang = 0;
    while (anfang <= klein.size()) {
        auto ende = klein.find(';', anfang);
        if (ende == klein.npos) ende = klein.size();
        std::string e = klein.substr(anfang, ende - anfang);
        if (!e.empty()) r.push_back(e.front() == '.' ? e : "." + e);
        anfang = ende + 1;
    }
    return r;
}

Ergebnis<std::string> programmFinden(System& system, const std::string& programm) {
    const auto endungen = ausfuehrbareEndungen(system.umgebungsVariable("PATHEXT").value_or(""));
    if (!hatOrdner(programm)) return nameSuchen(system, programm, endungen);
    // A path that already names an executable extension is the caller's exact choice; creating
    // the process will tell whether it is there.
    if (istAusfuehrbar(pfad::endung(programm), endungen)) return programm;
    if (auto gefunden = kandidatFinden(system, programm, endungen)) return *gefunden;
    return Fehler{genannt(programm, kNichtGefunden)};
}

}  // namespace quendrel
