// Browser discovery and the app window.
#include "browser.h"

#include <array>

#include "meldung.h"
#include "pfad.h"
#include "text.h"
#include "texte.h"
#include "ziel.h"

namespace quendrel {

namespace {

constexpr const char* kUserChoice =
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
// Where Windows 11 keeps the choice from 24H2 on; its sub-key and its value are both "ProgId".
constexpr const char* kUserChoiceLatest =
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\"
    "UserChoiceLatest\\ProgId";

// Substrings that mark a browser as one that understands the app-window switches; matched
// anywhere in the lower-cased text, folder names included.
constexpr std::array<std::string_view, 8> kChromiumWoerter = {
    "chrome",  "msedge", "microsoft-edge", "microsoft edge",
    "edgemac", "brave",  "vivaldi",        "chromium",
};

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
std::string konsolenText(System& system, Bytes ausgabe) {
    return text::istUtf8(ausgabe) ? std::move(ausgabe) : system.ausOemCodeseite(ausgabe);
}

// Runs `reg query ARGS` hidden and reads the first string value it prints. Its exit status and
// a failed start mean nothing here: what was printed (possibly nothing) decides.
std::string regAbfragen(System& system, std::vector<std::string> argumente) {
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
std::string progIdFinden(System& system) {
    std::string progId = regAbfragen(system, {kUserChoiceLatest, "/v", "ProgId"});
    if (progId.empty()) progId = regAbfragen(system, {kUserChoice, "/v", "ProgId"});
    return progId;
}

BrowserBefehl browserWaehlen(System& system) {
    StandardBrowserInfo standard = standardBrowserFinden(system);
    // Another family's browser is the user's choice: the URL handler opens it there.
    if (standard.art == "andere") return {};
    if (standard.art == "chromium" && !standard.befehl.empty()) return standard.befehl;
    std::string gefunden = browserSuchen(system);
    if (gefunden.empty()) return {};
    return {gefunden};
}

std::vector<std::string> appArgumente(const BrowserBefehl& befehl, const std::string& url,
                                      const std::string& pin, const std::string& profil) {
    std::vector<std::string> argumente(befehl.begin() + 1, befehl.end());
    argumente.push_back("--app=" + appAdresse(url));
    argumente.push_back("--user-data-dir=" + profil);
    argumente.push_back("--no-first-run");
    argumente.push_back("--no-default-browser-check");
    argumente.push_back("--window-size=1280,820");
    argumente.push_back("--autoplay-policy=no-user-gesture-required");
    argumente.push_back("--class=Quendrel");
    // Without a pin the server's certificate must stand on its own; no empty switch either.
    if (!pin.empty()) argumente.push_back("--ignore-certificate-errors-spki-list=" + pin);
    return argumente;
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

std::string browserArt(std::string_view eingabe) {
    std::string gesamt = pfad::dateiname(eingabe);
    gesamt += ' ';
    gesamt += eingabe;
    const std::string klein = text::klein(gesamt);
    for (std::string_view wort : kChromiumWoerter) {
        if (text::enthaelt(klein, wort)) return "chromium";
    }
    return text::trimmen(eingabe).empty() ? "" : "andere";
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

StandardBrowserInfo standardBrowserFinden(System& system) {
    const std::string progId = progIdFinden(system);
    if (progId.empty()) return {};
    const std::string programm =
        exeAusBefehl(regAbfragen(system, {"HKCR\\" + progId + "\\shell\\open\\command", "/ve"}));
    // A class without a usable open command still tells the family by its name.
    if (programm.empty()) return {{}, browserArt(progId)};
    return {{programm}, browserArt(programm)};
}

bool appFensterOeffnen(System& system, const std::string& url, const std::string& pin) {
    const BrowserBefehl befehl = browserWaehlen(system);
    if (befehl.empty()) return false;

    // The same folder every time, so the browser keeps its profile between starts. Without
    // AppData it becomes relative; a failure to create it is the browser's to deal with.
    const std::string profil =
        pfad::verbinden({system.umgebungsVariable("AppData").value_or(""), "Quendrel", "Profil"});
    (void)system.ordnerAnlegen(profil);

    auto gestartet = system.starten(versteckt(Start{
        .programm = befehl.front(),
        .argumente = appArgumente(befehl, url, pin, profil),
        .warten = Warten::nicht,
    }));
    if (!gestartet) {
        meldung(system, kAppFensterFehler + gestartet.fehler());
        return false;
    }
    return true;
}

}  // namespace quendrel
