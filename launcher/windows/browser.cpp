// Browser discovery on Windows: the default browser from the registry, the installed ones in
// the usual folders.
#include "browser.h"

#include <array>

#include "browser_art.h"
#include "pfad.h"
#include "text.h"

namespace quendrel {

namespace {

constexpr const char* kUserChoice =
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
// Where Windows 11 keeps the choice from 24H2 on; its sub-key and its value are both "ProgId".
constexpr const char* kUserChoiceLatest =
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\"
    "UserChoiceLatest\\ProgId";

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

// One pair of parentheses round the whole text and none inside it.
bool inKlammern(std::string_view s) {
    return s.size() >= 2 && s.front() == '(' && s.find_first_of("()", 1) == s.size() - 1;
}

// reg prints into a console of its own, and a new console writes in the OEM code page (850 on
// German systems), so a path below "C:\Users\Jürgen" would arrive as bytes that are not UTF-8.
// Output that is UTF-8 already (ASCII, or a system switched to UTF-8) is taken as it is.
std::string konsolenText(WindowsDienste& system, Bytes ausgabe) {
    return text::istUtf8(ausgabe) ? std::move(ausgabe) : system.ausOemCodeseite(ausgabe);
}

// Runs `reg query ARGS` hidden and reads the first string value it prints. Its exit status and
// a failed start mean nothing here: what was printed (possibly nothing) decides.
std::string regAbfragen(WindowsDienste& system, std::vector<std::string> argumente) {
    argumente.insert(argumente.begin(), "query");
    auto ausgabe = system.starten(versteckt(Start{
        .programm = "reg",
        .argumente = std::move(argumente),
        .warten = Warten::mitAusgabe,
    }));
    return ausgabe ? regWert(konsolenText(system, std::move(*ausgabe))) : std::string{};
}

// Windows 11 from 24H2 on writes the user's choice to the newer key only and may leave the old
// one naming a browser given up long ago; older systems have only the old key.
std::string progIdFinden(WindowsDienste& system) {
    std::string progId = regAbfragen(system, {kUserChoiceLatest, "/v", "ProgId"});
    if (progId.empty()) progId = regAbfragen(system, {kUserChoice, "/v", "ProgId"});
    return progId;
}

}  // namespace

// A key without a default value still gets a line from reg: "(Default)    REG_SZ    (value not
// set)", both texts in the system's language. That remark is no data, so it reads as empty; any
// other line is taken as printed.
std::string regWert(std::string_view ausgabe) {
    constexpr std::string_view typ = "REG_SZ";
    while (true) {
        const std::size_t ende = ausgabe.find('\n');
        const std::string_view zeile = ausgabe.substr(0, ende);
        if (const std::size_t stelle = zeile.find(typ); stelle != std::string_view::npos) {
            const std::string_view daten = text::trimmen(zeile.substr(stelle + typ.size()));
            if (inKlammern(text::trimmen(zeile.substr(0, stelle))) && inKlammern(daten)) return {};
            return std::string(daten);
        }
        if (ende == std::string_view::npos) return {};
        ausgabe.remove_prefix(ende + 1);
    }
}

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
            const PfadArt art = system.pfadPruefen(kandidat);
            if (art.gibtEs && !art.istOrdner) return kandidat;
        }
    }
    return {};
}

StandardBrowserInfo standardBrowserFinden(WindowsDienste& system) {
    const std::string progId = progIdFinden(system);
    if (progId.empty()) return {};
    const std::string programm =
        exeAusBefehl(regAbfragen(system, {"HKCR\\" + progId + "\\shell\\open\\command", "/ve"}));
    // A class without a usable open command still tells the family by its name.
    if (programm.empty()) return {{}, browserArt(progId)};
    return {{programm}, browserArt(programm)};
}

}  // namespace quendrel
