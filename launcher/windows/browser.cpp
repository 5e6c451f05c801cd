// Browser discovery on Windows: the default browser from the registry, the installed ones in
// the usual folders.
#include "browser.h"

#include <array>

#include "browser_art.h"
#include "pfad.h"
#include "reg_datei.h"
#include "text.h"

namespace quendrel {

namespace {

// Both choices lie below this key: one export gives them both.
constexpr std::string_view kHttps =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https";
// Where Windows 11 keeps the choice from 24H2 on; its sub-key and its value are both "ProgId".
constexpr std::string_view kUserChoiceLatest = "\\UserChoiceLatest\\ProgId";
constexpr std::string_view kUserChoice = "\\UserChoice";

// An export of the few keys read here is a few KiB; more is no export of them.
constexpr std::uint64_t kGroessterExport = 1 << 20;

// Tried root by root, so that a browser in the 32-bit folder wins over another in the 64-bit one.
constexpr std::array<const char*, 3> kSuchWurzeln = {"ProgramFiles(x86)", "ProgramFiles",
                                                     "LOCALAPPDATA"};
constexpr std::array<const char*, 3> kBrowserOrte = {
    "Microsoft\\Edge\\Application\\msedge.exe",
    "Google\\Chrome\\Application\\chrome.exe",
    "BraveSoftware\\Brave-Browser\\Application\\brave.exe",
};

// Where the first white-space character starts, or npos. Text that is not UTF-8 (a registry
// value may hold anything) is walked byte by byte where it is broken, so that a space right
// after a broken sequence is not skipped.
std::size_t erstesLeerzeichen(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const text::Zeichen zeichen = text::zeichenLesen(s, i);
        if (zeichen.gueltig && text::istLeerraum(zeichen.wert)) return i;
        i += zeichen.laenge;
    }
    return std::string_view::npos;
}

// ".exe" in any letter case. ASCII folding is enough: no other character lower-cases to
// one of these letters, and byte positions stay those of the command.
std::size_t exeFinden(std::string_view s) {
    constexpr std::string_view exe = ".exe";
    for (std::size_t i = 0; i + exe.size() <= s.size(); ++i) {
        if (text::gleichAsciiOhneGross(s.substr(i, exe.size()), exe)) return i;
    }
    return std::string_view::npos;
}

// The export file is removed on every way out, also when memory runs out while it is read.
class EigeneDatei {
public:
    EigeneDatei(WindowsDienste& system, std::string pfad)
        : system_(system), pfad_(std::move(pfad)) {}
    EigeneDatei(const EigeneDatei&) = delete;
    EigeneDatei& operator=(const EigeneDatei&) = delete;
    ~EigeneDatei() { system_.dateiLoeschen(pfad_); }
    const std::string& pfad() const { return pfad_; }

private:
    WindowsDienste& system_;
    std::string pfad_;
};

// The string values below the key, as `reg export` writes them: into a file, in UTF-16, so that
// every character arrives as the registry holds it (what `reg query` prints passes through the
// console's code page, which lacks most of them). The file is this run's own: named after the
// process, made fresh before reg writes over it, so that nothing another program or an earlier
// run left there is taken for the answer. reg's exit status means nothing here: a key that is
// not there leaves the file empty, and a file that cannot be made or read gives nothing.
std::vector<RegWert> regExportieren(WindowsDienste& system, std::string_view schluessel) {
    const std::string ordner = system.tempOrdner();
    if (ordner.empty()) return {};
    const std::string name = "Quendrel-" + std::to_string(system.prozessKennung()) + ".reg";
    const std::string pfad = pfad::verbinden({ordner, name});
    // Left by an earlier run under the same process id that ended before it could remove it.
    system.dateiLoeschen(pfad);
    if (!system.dateiNeuAnlegen(pfad)) return {};
    const EigeneDatei datei(system, pfad);
    // Without /y reg asks before it overwrites, and with no one to answer it would never end.
    (void)system.starten(versteckt(Start{
        .programm = "reg",
        .argumente = {"export", std::string(schluessel), datei.pfad(), "/y"},
        .warten = Warten::bisEnde,
    }));
    const auto inhalt = system.dateiLesen(datei.pfad(), kGroessterExport);
    if (!inhalt) return {};
    const auto text = ausUtf16Datei(*inhalt);
    if (!text) return {};
    return regDateiLesen(*text);
}

// The user's two choices of https handler, "" where one is not made.
struct Wahl {
    std::string neu;  // Windows 11 from 24H2 on
    std::string alt;
};

Wahl wahlLesen(WindowsDienste& system) {
    const std::vector<RegWert> werte = regExportieren(system, kHttps);
    auto progId = [&](std::string_view unter) {
        const std::string schluessel = std::string(kHttps) + std::string(unter);
        return std::string(text::trimmen(regZeichenkette(werte, schluessel, "ProgId")));
    };
    return {progId(kUserChoiceLatest), progId(kUserChoice)};
}

// The browser the class opens addresses with. A class without a usable open command still
// tells the family by its name.
StandardBrowserInfo ausKlasse(WindowsDienste& system, const std::string& progId) {
    const std::string schluessel = "HKEY_CLASSES_ROOT\\" + progId + "\\shell\\open\\command";
    const std::string programm =
        exeAusBefehl(regZeichenkette(regExportieren(system, schluessel), schluessel, ""));
    if (programm.empty()) return {{}, browserArt(progId)};
    return {{programm}, browserArt(programm)};
}

}  // namespace

std::string exeAusBefehl(std::string_view befehl) {
    befehl = text::trimmen(befehl);
    if (befehl.empty()) return {};
    if (befehl.front() == '"') {
        if (const std::size_t zu = befehl.find('"', 1); zu != std::string_view::npos) {
            return std::string(befehl.substr(1, zu - 1));
        }
        // No closing quote: the quote stays part of what follows.
    }
    if (const std::size_t exe = exeFinden(befehl); exe != std::string_view::npos) {
        return std::string(befehl.substr(0, exe + 4));
    }
    return std::string(befehl.substr(0, erstesLeerzeichen(befehl)));
}

std::string browserSuchen(System& system) {
    std::vector<std::string> wurzeln;
    for (const char* name : kSuchWurzeln) {
        std::string wurzel = system.umgebungsVariable(name).value_or("");
        if (!wurzel.empty()) wurzeln.push_back(std::move(wurzel));
    }
    for (const std::string& wurzel : wurzeln) {
        for (const char* ort : kBrowserOrte) {
            std::string kandidat = pfad::verbinden({wurzel, ort});
            if (system.pfadPruefen(kandidat).istDatei()) return kandidat;
        }
    }
    return {};
}

// Windows 11 from 24H2 on writes the user's choice to the newer key only and may leave the old
// one naming a browser given up long ago; older systems have only the old key. A newer choice
// whose class opens nothing names a browser removed since: the old one is asked as if the newer
// were not there.
StandardBrowserInfo standardBrowserFinden(WindowsDienste& system) {
    const Wahl wahl = wahlLesen(system);
    if (!wahl.neu.empty()) {
        StandardBrowserInfo neu = ausKlasse(system, wahl.neu);
        if (!neu.befehl.empty() || text::gleichOhneGross(wahl.neu, wahl.alt)) return neu;
    }
    if (wahl.alt.empty()) return {};
    return ausKlasse(system, wahl.alt);
}

}  // namespace quendrel
