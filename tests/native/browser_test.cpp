// Browser discovery and the app window: the text helpers, the search, the registry lookup and
// the choice of what to start, over the fake system.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <optional>

#include "app_fenster.h"
#include "browser.h"
#include "browser_art.h"
#include "fake_system.h"
#include "text.h"
#include "windows_stufen.h"
#include "../shared/app_schalter.h"
#include "../shared/reg_export.h"

namespace quendrel {
namespace {

using test::FakeSystem;

// The app-window stage as the Windows launcher runs it.
bool appFenster(FakeSystem& system, const std::string& url, const std::string& pin) {
    WindowsStufen stufen(system);
    return appFensterOeffnen(system, stufen, url, pin);
}

// Both choices lie below this key, and one export shows them both.
constexpr const char* kHttps =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https";
constexpr const char* kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
constexpr const char* kEdge = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
constexpr const char* kFehlerText = "Das App-Fenster konnte nicht geöffnet werden:\n";
// The fake's temporary folder, and the file reg exports into: named after the fake's process id.
constexpr const char* kTemp = "C:\\Users\\ana\\AppData\\Local\\Temp";
constexpr const char* kExport = "C:\\Users\\ana\\AppData\\Local\\Temp\\Quendrel-4242.reg";

std::string klasse(const std::string& progId) {
    return "HKEY_CLASSES_ROOT\\" + progId + "\\shell\\open\\command";
}

// The fake also notes every path test, to show what the search looked at and in which order.
class PruefendesSystem : public FakeSystem {
public:
    std::vector<std::string> geprueft;  // the browser search's checks; not the links' after it
    PfadArt pfadPruefen(const std::string& pfad) override {
        if (!pfad.ends_with(".lnk")) geprueft.push_back(pfad);
        return FakeSystem::pfadPruefen(pfad);
    }
};

// ---------------------------------------------------------------------------------------------

TEST(ExeAusBefehl, NimmtDenProgrammpfadVomAnfang) {
    struct Fall {
        const char* befehl;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {"\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\" --single-argument %1",
         "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
        {"  \"C:\\a b\\c.exe\"  ", "C:\\a b\\c.exe"},
        // Between the quotes is taken as it is, even without ".exe".
        {"\"C:\\Tools\\browser\" -x", "C:\\Tools\\browser"},
        {"C:\\Program Files\\Vivaldi\\Application\\VIVALDI.EXE -- \"%1\"",
         "C:\\Program Files\\Vivaldi\\Application\\VIVALDI.EXE"},
        {"C:\\Pro gramme\\B.Exe", "C:\\Pro gramme\\B.Exe"},
        {"C:\\alt.exe.d\\neu.exe -a", "C:\\alt.exe"},
        {"\"C:\\Program Files\\Brave\\brave.exe --x %1", "\"C:\\Program Files\\Brave\\brave.exe"},
        {"\"C:\\Program Files\\Brave\\brave", "\"C:\\Program"},
        {"\"\"", ""},
        {"\"\" --x", ""},
        {"firefox -osint -url %1", "firefox"},
        {"firefox\t-url", "firefox"},
        {"firefox", "firefox"},
        {"   ", ""},
        {"", ""},
        // Unicode white space ends the first field too (no-break and ideographic space).
        {"browser\xc2\xa0--x", "browser"},
        {"browser\xe3\x80\x80--x", "browser"},
        {"C:\\Bröwser\\b.exe %1", "C:\\Bröwser\\b.exe"},
        // Bytes that are not UTF-8 neither end the field nor hide a space.
        {"Br\x94wser -x", "Br\x94wser"},
        {"ab\xe0 -x", "ab\xe0"},
    };
    for (const auto& f : faelle) EXPECT_EQ(exeAusBefehl(f.befehl), f.erwartet) << f.befehl;
}

TEST(BrowserArt, OrdnetPfadeUndProgIdsEin) {
    struct Fall {
        const char* text;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {kChrome, "chromium"},
        {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\MSEDGE.EXE", "chromium"},
        {"C:\\Users\\ana\\AppData\\Local\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
         "chromium"},
        {"C:\\Program Files\\Vivaldi\\Application\\vivaldi.exe", "chromium"},
        {"/usr/bin/chromium", "chromium"},
        {"C:\\Program Files\\Mozilla Firefox\\firefox.exe", "andere"},
        {"C:\\Program Files\\Opera\\launcher.exe", "andere"},
        // A folder named after a family member counts.
        {"C:\\Tools\\Chromium-Portable\\launcher.exe", "chromium"},
        {"D:\\Microsoft Edge\\start.exe", "chromium"},
        // ProgIds: their own file-name part.
        {"ChromeHTML", "chromium"},
        {"MSEdgeHTM", "chromium"},
        {"BraveHTML", "chromium"},
        {"VivaldiHTM.LYWRRIQ4XLXTNYUBS5O7VOCVMU", "chromium"},
        {"microsoft-edge", "chromium"},
        {"FirefoxURL-308046B0AF4A39CB", "andere"},
        {"IE.HTTP", "andere"},
        // The file-name part is put before the whole text: "Microsoft" then "Edge\..." meet.
        {"Edge\\Microsoft\\", "chromium"},
        {"Edge\\Microsoft", "chromium"},
        {"Edge\\Microsoft\\x", "andere"},
        // Unicode lower-casing: U+0130 lower-cases to a plain "i".
        {"C:\\VİVALDİ\\START.EXE", "chromium"},
        {"C:\\ÜBER\\SURF.EXE", "andere"},
        {"", ""},
        {"   ", ""},
        {"\t\r\n", ""},
        {"\xe3\x80\x80", ""},
        {"\\", "andere"},
    };
    for (const auto& f : faelle) EXPECT_EQ(browserArt(f.text), f.erwartet) << f.text;
}

// ---------------------------------------------------------------------------------------------

void wurzelnSetzen(FakeSystem& system, const std::string& x86, const std::string& pf,
                   const std::string& lokal) {
    system.setzeUmgebung("ProgramFiles(x86)", x86);
    system.setzeUmgebung("ProgramFiles", pf);
    system.setzeUmgebung("LOCALAPPDATA", lokal);
}

TEST(BrowserSuchen, WurzelnVorBrowsern) {
    PruefendesSystem system;
    wurzelnSetzen(system, "C:\\PF86", "C:\\PF", "C:\\L");

    EXPECT_EQ(browserSuchen(system), "");
    EXPECT_EQ(system.geprueft, (std::vector<std::string>{
                                   "C:\\PF86\\Microsoft\\Edge\\Application\\msedge.exe",
                                   "C:\\PF86\\Google\\Chrome\\Application\\chrome.exe",
                                   "C:\\PF86\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
                                   "C:\\PF\\Microsoft\\Edge\\Application\\msedge.exe",
                                   "C:\\PF\\Google\\Chrome\\Application\\chrome.exe",
                                   "C:\\PF\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
                                   "C:\\L\\Microsoft\\Edge\\Application\\msedge.exe",
                                   "C:\\L\\Google\\Chrome\\Application\\chrome.exe",
                                   "C:\\L\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
                               }));
}

TEST(BrowserSuchen, ErsterVorhandenerKandidat) {
    struct Fall {
        const char* name;
        std::vector<std::string> dateien;
        std::vector<std::string> ordner;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {"Chrome im 32-Bit-Ordner vor Edge im 64-Bit-Ordner",
         {"C:\\PF\\Microsoft\\Edge\\Application\\msedge.exe",
          "C:\\PF86\\Google\\Chrome\\Application\\chrome.exe"},
         {},
         "C:\\PF86\\Google\\Chrome\\Application\\chrome.exe"},
        {"in einer Wurzel Edge vor Chrome vor Brave",
         {"C:\\PF\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
          "C:\\PF\\Google\\Chrome\\Application\\chrome.exe",
          "C:\\PF\\Microsoft\\Edge\\Application\\msedge.exe"},
         {},
         "C:\\PF\\Microsoft\\Edge\\Application\\msedge.exe"},
        {"Brave im Benutzerordner",
         {"C:\\L\\BraveSoftware\\Brave-Browser\\Application\\brave.exe"},
         {},
         "C:\\L\\BraveSoftware\\Brave-Browser\\Application\\brave.exe"},
        {"ein Ordner namens chrome.exe zählt nicht",
         {"C:\\L\\Google\\Chrome\\Application\\chrome.exe"},
         {"C:\\PF86\\Google\\Chrome\\Application\\chrome.exe",
          "C:\\PF\\Microsoft\\Edge\\Application\\msedge.exe"},
         "C:\\L\\Google\\Chrome\\Application\\chrome.exe"},
        {"nur Ordner", {}, {"C:\\PF\\Google\\Chrome\\Application\\chrome.exe"}, ""},
        {"andere Programme am falschen Ort",
         {"C:\\PF\\Google\\Chrome\\chrome.exe", "C:\\PF\\Microsoft\\Edge\\Application\\msedge.dll"},
         {},
         ""},
    };
    for (const auto& f : faelle) {
        PruefendesSystem system;
        wurzelnSetzen(system, "C:\\PF86", "C:\\PF", "C:\\L");
        for (const auto& d : f.dateien) system.datei(d);
        for (const auto& o : f.ordner) system.ordner(o);
        EXPECT_EQ(browserSuchen(system), f.erwartet) << f.name;
    }
}

TEST(BrowserSuchen, LeereWurzelnFallenWeg) {
    PruefendesSystem system;
    wurzelnSetzen(system, "", "C:\\PF\\", "");
    system.loescheUmgebung("LOCALAPPDATA");
    system.datei("C:\\PF\\Google\\Chrome\\Application\\chrome.exe");

    EXPECT_EQ(browserSuchen(system), "C:\\PF\\Google\\Chrome\\Application\\chrome.exe");
    EXPECT_EQ(system.geprueft.size(), 2u);
    for (const auto& p : system.geprueft) EXPECT_EQ(p.rfind("C:\\PF\\", 0), 0u) << p;
}

TEST(BrowserSuchen, OhneWurzelnKeinZugriff) {
    for (bool gesetzt : {false, true}) {
        PruefendesSystem system;
        if (gesetzt) wurzelnSetzen(system, "", "", "");
        system.datei("Microsoft\\Edge\\Application\\msedge.exe");
        EXPECT_EQ(browserSuchen(system), "");
        EXPECT_TRUE(system.geprueft.empty());
        EXPECT_TRUE(system.protokoll.empty());
    }
}

// ---------------------------------------------------------------------------------------------

// The registry as `reg export` shows it: the old key's ProgId and its class's command, and the
// newer key's ProgId and its class's command. What is missing is not in the registry at all; a
// failed start of reg is scripted apart.
struct Registrierung {
    std::optional<std::string> progId;
    std::optional<std::string> befehl;
    std::string befehlTyp = "REG_SZ";  // or REG_EXPAND_SZ
    bool regFehlt = false;             // reg itself cannot be started
    std::optional<std::string> progIdNeu = std::nullopt;
    std::optional<std::string> befehlNeu = std::nullopt;
};

// REG_EXPAND_SZ data as reg writes it: its UTF-16 bytes in hex, wrapped after a backslash.
std::string hexZeilen(const std::string& text) {
    const Bytes bytes = alsExportDatei(text).substr(2) + std::string(2, '\0');
    std::string aus = "hex(2):";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char stueck[4];
        std::snprintf(stueck, sizeof stueck, "%02x", static_cast<unsigned char>(bytes[i]));
        aus += stueck;
        if (i + 1 < bytes.size()) aus += i % 24 == 23 ? ",\\\r\n  " : ",";
    }
    return aus;
}

// What `reg export` writes for the key from this registry, values of other types among the
// strings as Windows keeps them there; "" for a key that is not there.
std::string exportText(const Registrierung& reg, const std::string& schluessel) {
    std::string t = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string https = kHttps;
    if (schluessel == https) {
        if (!reg.progId && !reg.progIdNeu) return {};
        t += "[" + https + "]\r\n\r\n";
        if (reg.progId)
            t += "[" + https + "\\UserChoice]\r\n\"Hash\"=\"x1ZbJ8mQdq4=\"\r\n\"ProgId\"=" +
                 regZitat(*reg.progId) + "\r\n\r\n";
        if (reg.progIdNeu)
            t += "[" + https + "\\UserChoiceLatest]\r\n\"Hash\"=hex:00,11,\\\r\n  22\r\n\r\n[" +
                 https + "\\UserChoiceLatest\\ProgId]\r\n\"ProgId\"=" + regZitat(*reg.progIdNeu) +
                 "\r\n\r\n";
        return t;
    }
    for (const auto& [progId, befehl] :
         {std::pair(reg.progId, reg.befehl), std::pair(reg.progIdNeu, reg.befehlNeu)}) {
        if (!progId || !befehl || schluessel != klasse(*progId)) continue;
        const std::string daten =
            reg.befehlTyp == "REG_SZ" ? regZitat(*befehl) : hexZeilen(*befehl);
        return t + "[" + schluessel + "]\r\n@=" + daten + "\r\n\"DelegateExecute\"=\"\"\r\n\r\n";
    }
    return {};
}

// Answers `reg export KEY FILE /y` from the registry as reg does, into the file, and every other
// start with `browserStart`. A key that is not there leaves the file as it was.
void regSpielen(FakeSystem& system, const Registrierung& reg,
                Ergebnis<Bytes> browserStart = Bytes{}) {
    system.beimStart = [&system, reg, browserStart](const Start& start) -> Ergebnis<Bytes> {
        if (start.programm != "reg") return browserStart;
        if (reg.regFehlt) return Fehler{"reg: nicht gefunden"};
        const std::string text = exportText(reg, start.argumente.at(1));
        if (!text.empty()) system.datei(start.argumente.at(2), alsExportDatei(text));
        return Bytes{};
    };
}

struct Nachgeschlagen {
    StandardBrowserInfo info;
    std::vector<std::string> abgefragt;  // the key of each reg run, in order
    std::size_t meldungen = 0;
};

Nachgeschlagen nachschlagen(const Registrierung& reg) {
    FakeSystem system;
    regSpielen(system, reg);
    Nachgeschlagen n{standardBrowserFinden(system), {}, system.meldungen.size()};
    for (const auto& s : system.starts) n.abgefragt.push_back(s.argumente.at(1));
    return n;
}

TEST(StandardBrowserFinden, ExportiertZweimalVersteckt) {
    FakeSystem system;
    regSpielen(system, {"ChromeHTML", "\"" + std::string(kChrome) + "\" --single-argument %1"});

    const StandardBrowserInfo info = standardBrowserFinden(system);

    EXPECT_EQ(info.befehl, BrowserBefehl{kChrome});
    EXPECT_EQ(info.art, "chromium");
    const std::vector<std::vector<std::string>> erwartet = {
        {"export", kHttps, kExport, "/y"},
        {"export", "HKEY_CLASSES_ROOT\\ChromeHTML\\shell\\open\\command", kExport, "/y"},
    };
    ASSERT_EQ(system.starts.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(system.starts[i].programm, "reg");
        EXPECT_EQ(system.starts[i].argumente, erwartet[i]);
        EXPECT_TRUE(system.starts[i].verborgen);
        EXPECT_EQ(system.starts[i].warten, Warten::bisEnde);
    }
    // Each export goes into a file made fresh for it, read, and removed.
    const std::string e = kExport;
    const std::vector<std::string> einmal = {"loeschen " + e, "neu " + e, "start reg", "lesen " + e,
                                             "loeschen " + e};
    std::vector<std::string> zweimal = einmal;
    zweimal.insert(zweimal.end(), einmal.begin(), einmal.end());
    EXPECT_EQ(system.protokoll, zweimal);
    EXPECT_TRUE(system.unter(kTemp).empty());
    EXPECT_TRUE(system.meldungen.empty());
}

TEST(StandardBrowserFinden, BefehlUndArt) {
    struct Fall {
        const char* name;
        Registrierung reg;
        BrowserBefehl befehl;
        std::string art;
        std::size_t regLaeufe;
    };
    const std::string firefox = "C:\\Program Files\\Mozilla Firefox\\firefox.exe";
    const Fall faelle[] = {
        {"Firefox",
         {"FirefoxURL-308046B0AF4A39CB", "\"" + firefox + "\" -osint -url \"%1\""},
         {firefox},
         "andere",
         2},
        {"reg startet nicht", {"ChromeHTML", "x.exe", "REG_SZ", true}, {}, "", 1},
        {"keine Wahl getroffen", {std::nullopt, std::nullopt}, {}, "", 1},
        {"ProgId leer", {"", "chrome.exe"}, {}, "", 1},
        {"ProgId aus Leerraum", {"  ", "chrome.exe"}, {}, "", 1},
        {"ohne Befehl: Art aus der ProgId", {"MSEdgeHTM", std::nullopt}, {}, "chromium", 2},
        {"ohne Befehl, fremde ProgId", {"IE.HTTP", std::nullopt}, {}, "andere", 2},
        {"leerer Befehl", {"ChromeHTML", ""}, {}, "chromium", 2},
        {"leere Anführungszeichen", {"BraveHTML", "\"\" %1"}, {}, "chromium", 2},
        {"REG_EXPAND_SZ zählt nicht",
         {"ChromeHTML", "%LOCALAPPDATA%\\c.exe", "REG_EXPAND_SZ"},
         {},
         "chromium",
         2},
        {"der Pfad entscheidet vor der ProgId",
         {"ChromeHTML", "C:\\Apps\\surf.exe %1"},
         {"C:\\Apps\\surf.exe"},
         "andere",
         2},
        {"Pfad macht fremde ProgId zu Chromium",
         {"AppXq0fevzme2pys", "C:\\Chromium\\bin\\start.exe"},
         {"C:\\Chromium\\bin\\start.exe"},
         "chromium",
         2},
        // A path of blanks is a program path all the same, but of no known kind.
        {"Pfad aus Leerzeichen", {"ChromeHTML", "\"  \" %1"}, {"  "}, "", 2},
    };
    for (const auto& f : faelle) {
        const Nachgeschlagen n = nachschlagen(f.reg);
        EXPECT_EQ(n.info.befehl, f.befehl) << f.name;
        EXPECT_EQ(n.info.art, f.art) << f.name;
        EXPECT_EQ(n.abgefragt.size(), f.regLaeufe) << f.name;
    }
}

// Windows 11 from 24H2 on keeps the choice in the newer key and may leave the old one behind;
// a newer choice whose class opens nothing leaves the choice to the old key.
TEST(StandardBrowserFinden, NeuererSchluesselVorDemAlten) {
    struct Fall {
        const char* name;
        Registrierung reg;
        BrowserBefehl befehl;
        std::string art;
        std::vector<std::string> abgefragt;
    };
    const std::string chrome = "\"" + std::string(kChrome) + "\" --single-argument %1";
    const std::string edge = "\"" + std::string(kEdge) + "\" --single-argument %1";
    const std::string firefox = "C:\\FF\\firefox.exe";
    const std::string chromeKlasse = klasse("ChromeHTML");
    const std::string edgeKlasse = klasse("MSEdgeHTM");
    const std::string firefoxKlasse = klasse("FirefoxURL-308046B0AF4A39CB");
    const Fall faelle[] = {
        {"nur der neuere",
         {std::nullopt, std::nullopt, "REG_SZ", false, "ChromeHTML", chrome},
         {kChrome},
         "chromium",
         {kHttps, chromeKlasse}},
        {"nur der alte", {"ChromeHTML", chrome}, {kChrome}, "chromium", {kHttps, chromeKlasse}},
        {"beide, der neuere gilt",
         {"MSEdgeHTM", edge, "REG_SZ", false, "ChromeHTML", chrome},
         {kChrome},
         "chromium",
         {kHttps, chromeKlasse}},
        {"beide, der neuere nennt einen anderen Browser",
         {"ChromeHTML", chrome, "REG_SZ", false, "FirefoxURL-308046B0AF4A39CB",
          "\"" + firefox + "\" -url %1"},
         {firefox},
         "andere",
         {kHttps, firefoxKlasse}},
        {"neuerer leer, der alte gilt",
         {"ChromeHTML", chrome, "REG_SZ", false, "", edge},
         {kChrome},
         "chromium",
         {kHttps, chromeKlasse}},
        {"neuerer ohne Befehl, der alte gilt",
         {"MSEdgeHTM", edge, "REG_SZ", false, "ChromeHTML", std::nullopt},
         {kEdge},
         "chromium",
         {kHttps, chromeKlasse, edgeKlasse}},
        {"neuerer ohne Programmpfad, der alte gilt",
         {"ChromeHTML", chrome, "REG_SZ", false, "BraveHTML", "\"\" %1"},
         {kChrome},
         "chromium",
         {kHttps, klasse("BraveHTML"), chromeKlasse}},
        // The stale choice tells nothing then: as if neither key were there.
        {"neuerer ohne Befehl, kein alter",
         {std::nullopt, std::nullopt, "REG_SZ", false, "FirefoxURL-308046B0AF4A39CB", std::nullopt},
         {},
         "",
         {kHttps, firefoxKlasse}},
        {"beide ohne Befehl: Art aus dem alten",
         {"FirefoxURL-308046B0AF4A39CB", std::nullopt, "REG_SZ", false, "ChromeHTML", std::nullopt},
         {},
         "andere",
         {kHttps, chromeKlasse, firefoxKlasse}},
        // The same class is not asked twice.
        {"beide gleich, ohne Befehl",
         {"chromehtml", std::nullopt, "REG_SZ", false, "ChromeHTML", std::nullopt},
         {},
         "chromium",
         {kHttps, chromeKlasse}},
        {"keiner", {std::nullopt, std::nullopt}, {}, "", {kHttps}},
    };
    for (const auto& f : faelle) {
        const Nachgeschlagen n = nachschlagen(f.reg);
        EXPECT_EQ(n.info.befehl, f.befehl) << f.name;
        EXPECT_EQ(n.info.art, f.art) << f.name;
        EXPECT_EQ(n.abgefragt, f.abgefragt) << f.name;
    }
}

// The export is UTF-16: every character of a path or a ProgId arrives as the registry holds it.
TEST(StandardBrowserFinden, JedesZeichenGenau) {
    struct Fall {
        const char* name;
        Registrierung reg;
        BrowserBefehl befehl;
        std::string klasse;  // the key of the second export
    };
    const std::string lokal = "C:\\Users\\Łukasz Дмитрий 日本\\AppData\\Local\\";
    const std::string vivaldi = "Vivaldi\\Application\\vivaldi.exe";
    const Fall faelle[] = {
        {"Pfad",
         {std::nullopt, std::nullopt, "REG_SZ", false, "VivaldiHTM",
          "\"" + lokal + vivaldi + "\" %1"},
         {lokal + vivaldi},
         klasse("VivaldiHTM")},
        {"Anführungszeichen und Rückstriche im Befehl",
         {"ChromeHTML", "C:\\\\server\\a \"b\"\\chrome.exe --x=\"\\\\\""},
         {"C:\\\\server\\a \"b\"\\chrome.exe"},
         klasse("ChromeHTML")},
        // The class is asked for by the ProgId's own name.
        {"ProgId",
         {"BröwserHTM.Łukasz😀", "C:\\B\\b.exe"},
         {"C:\\B\\b.exe"},
         klasse("BröwserHTM.Łukasz😀")},
    };
    for (const auto& f : faelle) {
        const Nachgeschlagen n = nachschlagen(f.reg);
        EXPECT_EQ(n.info.befehl, f.befehl) << f.name;
        ASSERT_FALSE(n.abgefragt.empty()) << f.name;
        EXPECT_EQ(n.abgefragt.back(), f.klasse) << f.name;
        EXPECT_EQ(n.meldungen, 0u) << f.name;
    }
}

// An export that cannot be made or read counts as a failed reg: no choice is known, and nothing
// is left in the temporary folder.
TEST(StandardBrowserFinden, ExportOhneErgebnis) {
    struct Fall {
        const char* name;
        std::function<void(FakeSystem&)> vorbereiten;
        std::size_t regLaeufe;
    };
    const std::string chromeWahl = "Windows Registry Editor Version 5.00\r\n\r\n[" +
                                   std::string(kHttps) +
                                   "\\UserChoice]\r\n\"ProgId\"=\"ChromeHTML\"\r\n\r\n";
    // reg writes this into its file for the choice, whatever key it is asked for.
    auto regSchreibt = [](Bytes bytes) {
        return [bytes](FakeSystem& system) {
            system.beimStart = [&system, bytes](const Start& start) -> Ergebnis<Bytes> {
                system.datei(start.argumente.at(2), bytes);
                return Bytes{};
            };
        };
    };
    const Fall faelle[] = {
        {"kein temporärer Ordner", [](FakeSystem& s) { s.tempOrdnerWert = ""; }, 0},
        {"eine Datei statt des temporären Ordners",
         [](FakeSystem& s) {
             s.datei("C:\\Temp");
             s.tempOrdnerWert = "C:\\Temp\\Quendrel";
         },
         0},
        {"Datei nicht anlegbar", [](FakeSystem& s) { s.schreibFehler.insert(kExport); }, 0},
        {"Datei unlesbar", [](FakeSystem& s) { s.unlesbar.insert(kExport); }, 1},
        {"größer als 1 MiB", regSchreibt(alsExportDatei(chromeWahl) + Bytes(1 << 20, ' ')), 1},
        {"ohne Byte-Folge-Marke", regSchreibt(chromeWahl), 1},
        {"reg startet nicht",
         [](FakeSystem& s) { s.beimStart = [](const Start&) { return Fehler{"reg: fehlt"}; }; }, 1},
        // An earlier run under the same process id left its file: it is no answer.
        {"Rest eines früheren Laufs",
         [&](FakeSystem& s) { s.datei(kExport, alsExportDatei(chromeWahl)); }, 1},
    };
    for (const auto& f : faelle) {
        FakeSystem system;
        f.vorbereiten(system);

        const StandardBrowserInfo info = standardBrowserFinden(system);

        EXPECT_EQ(info.befehl, BrowserBefehl{}) << f.name;
        EXPECT_EQ(info.art, "") << f.name;
        EXPECT_EQ(system.starts.size(), f.regLaeufe) << f.name;
        EXPECT_EQ(system.finden(kExport), nullptr) << f.name;
    }
}

TEST(StandardBrowserFinden, DateiGehtAuchOhneSpeicher) {
    FakeSystem system;
    regSpielen(system, {"ChromeHTML", kChrome});
    system.speicherMangelBei = std::string("lesen ") + kExport;

    EXPECT_THROW(standardBrowserFinden(system), std::bad_alloc);

    EXPECT_EQ(system.protokoll.back(), std::string("loeschen ") + kExport);
    EXPECT_EQ(system.finden(kExport), nullptr);
}

// ---------------------------------------------------------------------------------------------

constexpr const char* kAppData = "C:\\Users\\ana\\AppData\\Roaming";
constexpr const char* kProfil = "C:\\Users\\ana\\AppData\\Roaming\\Quendrel\\Profil";

TEST(AppFenster, Entscheidungstabelle) {
    struct Fall {
        const char* name;
        Registrierung reg;
        bool edgeInstalliert;
        std::optional<std::string> startFehler;  // the browser's start fails with this text
        // expected
        std::string programm;  // the browser started, "" for none
        bool gesucht;
        bool ergebnis;
    };
    const std::string chromeBefehl = "\"" + std::string(kChrome) + "\" --single-argument %1";
    const Fall faelle[] = {
        {"Chromium-Standard", {"ChromeHTML", chromeBefehl}, true, {}, kChrome, false, true},
        {"Chromium-Standard startet nicht",
         {"ChromeHTML", chromeBefehl},
         true,
         "C:\\x: fehlt",
         kChrome,
         false,
         false},
        {"anderer Standard",
         {"FirefoxURL-308046B0AF4A39CB", "\"C:\\FF\\firefox.exe\" -url \"%1\""},
         true,
         {},
         "",
         false,
         false},
        {"andere ProgId ohne Befehl", {"IE.HTTP", std::nullopt}, true, {}, "", false, false},
        {"Chromium-ProgId ohne Befehl", {"ChromeHTML", std::nullopt}, true, {}, kEdge, true, true},
        {"Chromium-ProgId mit leerem Pfad", {"MSEdgeHTM", "\"\""}, true, {}, kEdge, true, true},
        {"Chromium-ProgId ohne Befehl, nichts installiert",
         {"ChromeHTML", std::nullopt},
         false,
         {},
         "",
         true,
         false},
        {"reg versagt", {"ChromeHTML", chromeBefehl, "REG_SZ", true}, true, {}, kEdge, true, true},
        {"keine Wahl, nichts installiert",
         {std::nullopt, std::nullopt},
         false,
         {},
         "",
         true,
         false},
        {"Pfad ohne Art", {"ChromeHTML", "\"  \""}, true, {}, kEdge, true, true},
        {"gefundener Browser startet nicht",
         {std::nullopt, std::nullopt},
         true,
         "msedge: kaputt",
         kEdge,
         true,
         false},
    };
    for (const auto& f : faelle) {
        PruefendesSystem system;
        wurzelnSetzen(system, "C:\\Program Files (x86)", "C:\\Program Files",
                      "C:\\Users\\ana\\AppData\\Local");
        system.setzeUmgebung("AppData", kAppData);
        if (f.edgeInstalliert) system.datei(kEdge);
        if (f.programm == kChrome) system.datei(kChrome);  // the default browser is installed
        regSpielen(
            system, f.reg,
            f.startFehler ? Ergebnis<Bytes>(Fehler{*f.startFehler}) : Ergebnis<Bytes>(Bytes{}));

        EXPECT_EQ(appFenster(system, "https://q.example", "pin="), f.ergebnis) << f.name;

        std::vector<Start> browser;
        for (const auto& s : system.starts)
            if (s.programm != "reg") browser.push_back(s);
        EXPECT_EQ(!system.geprueft.empty(), f.gesucht) << f.name;
        if (f.programm.empty()) {
            EXPECT_TRUE(browser.empty()) << f.name;
            EXPECT_TRUE(system.nur("ordner").empty()) << f.name;
        } else {
            ASSERT_EQ(browser.size(), 1u) << f.name;
            EXPECT_EQ(browser[0].programm, f.programm) << f.name;
            EXPECT_EQ(browser[0].argumente, appSchalter("https://q.example", kProfil, "pin="))
                << f.name;
            EXPECT_TRUE(browser[0].verborgen) << f.name;
            EXPECT_EQ(browser[0].warten, Warten::nicht) << f.name;
            EXPECT_EQ(system.nur("ordner"),
                      std::vector<std::string>{std::string("ordner ") + kProfil})
                << f.name;
        }
        if (f.startFehler) {
            ASSERT_EQ(system.meldungen.size(), 1u) << f.name;
            EXPECT_EQ(system.meldungen[0].text, kFehlerText + *f.startFehler) << f.name;
            EXPECT_EQ(system.meldungen[0].titel, "Quendrel");
            EXPECT_EQ(system.meldungen[0].stil, 0x40u);
        } else {
            EXPECT_TRUE(system.meldungen.empty()) << f.name;
        }
    }
}

TEST(AppFenster, SchalterInIhrerOrdnung) {
    struct Fall {
        std::string url;
        std::string pin;
    };
    const Fall faelle[] = {
        {"https://q.example", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        {"https://q.example", ""},  // seven switches: no pin switch, not even an empty one
        {"https://q.example/", ""},
        {"https://q.example:8443/a b?x=1", "p"},
    };
    for (const auto& f : faelle) {
        FakeSystem system;
        system.setzeUmgebung("AppData", kAppData);
        system.datei(kChrome);
        regSpielen(system, {"ChromeHTML", kChrome});
        ASSERT_TRUE(appFenster(system, f.url, f.pin));
        ASSERT_FALSE(system.starts.empty());
        EXPECT_EQ(system.starts.back().argumente, appSchalter(f.url, kProfil, f.pin))
            << f.url << " " << f.pin;
    }
}

// The browser reads --app as ASCII only and opens no app window for anything else.
TEST(AppFenster, AdresseJenseitsAsciiInIhrerAsciiForm) {
    FakeSystem system;
    system.setzeUmgebung("AppData", kAppData);
    system.datei(kChrome);
    regSpielen(system, {"ChromeHTML", kChrome});
    ASSERT_TRUE(appFenster(system, "https://Bücher.example:8443/ä", ""));
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().argumente.front(),
              "--app=https://xn--bcher-kva.example:8443/%C3%A4/app");
}

TEST(AppFenster, ProfilordnerVorDemStart) {
    FakeSystem system;
    system.setzeUmgebung("AppData", kAppData);
    system.datei(kChrome);
    regSpielen(system, {"ChromeHTML", kChrome});

    ASSERT_TRUE(appFenster(system, "https://q", ""));

    std::vector<std::string> starts;
    for (const auto& zeile : system.protokoll)
        if (zeile.rfind("start ", 0) == 0 || zeile.rfind("ordner ", 0) == 0)
            starts.push_back(zeile);
    const std::vector<std::string> erwartet = {"start reg", "start reg",
                                               std::string("ordner ") + kProfil,
                                               std::string("start ") + kChrome};
    EXPECT_EQ(starts, erwartet);
    const auto* profil = system.finden(kProfil);
    ASSERT_NE(profil, nullptr);
    EXPECT_EQ(profil->art, FakeSystem::Art::ordner);
}

TEST(AppFenster, OhneAppDataRelativesProfil) {
    FakeSystem system;
    system.datei(kChrome);
    regSpielen(system, {"ChromeHTML", kChrome});

    ASSERT_TRUE(appFenster(system, "https://q", ""));

    EXPECT_EQ(system.nur("ordner"), std::vector<std::string>{"ordner Quendrel\\Profil"});
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().argumente.at(1), "--user-data-dir=Quendrel\\Profil");
}

TEST(AppFenster, ProfilFehlerWirdUebergangen) {
    FakeSystem system;
    system.setzeUmgebung("AppData", kAppData);
    system.ordnerFehler = true;
    system.datei(kChrome);
    regSpielen(system, {"ChromeHTML", kChrome});

    EXPECT_TRUE(appFenster(system, "https://q", ""));
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().programm, kChrome);
    EXPECT_EQ(system.starts.back().argumente.at(1), std::string("--user-data-dir=") + kProfil);
    EXPECT_TRUE(system.meldungen.empty());
}

// ---------------------------------------------------------------------------------------------

std::string mitBlock(const std::string& json) { return "MZ\n#QAVR-ZIEL#" + json + "#QAVR-ENDE#\n"; }

// Started from its installed place, so that only the app window and the URL handler act.
void installiertStarten(FakeSystem& system, const std::string& json) {
    const std::string lokal = "C:\\Users\\ana\\AppData\\Local";
    system.setzeUmgebung("LOCALAPPDATA", lokal);
    system.setzeUmgebung("AppData", kAppData);
    system.modulPfad = lokal + "\\Quendrel\\Quendrel.exe";
    system.datei(system.modulPfad, mitBlock(json));
}

TEST(AppFensterImAblauf, FehlstartFuehrtZumUrlHandler) {
    FakeSystem system;
    installiertStarten(system, R"({"url":"https://q.example","pin":"abc="})");
    system.datei(kChrome);
    regSpielen(system, {"ChromeHTML", std::string("\"") + kChrome + "\""});
    system.beimStart = [weiter = system.beimStart](const Start& start) -> Ergebnis<Bytes> {
        if (start.programm == kChrome)
            return Fehler{std::string(kChrome) + ": Datei nicht gefunden"};
        return weiter(start);
    };

    windowsMain(system);

    ASSERT_EQ(system.meldungen.size(), 1u);
    EXPECT_EQ(system.meldungen[0].text,
              kFehlerText + std::string(kChrome) + ": Datei nicht gefunden");
    ASSERT_GE(system.starts.size(), 2u);
    const Start& versuch = system.starts[system.starts.size() - 2];
    EXPECT_EQ(versuch.programm, kChrome);
    EXPECT_EQ(versuch.argumente, appSchalter("https://q.example", kProfil, "abc="));
    const Start& letzter = system.starts.back();
    EXPECT_EQ(letzter.programm, "rundll32");
    EXPECT_EQ(letzter.argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", "https://q.example/app"}));
    // The box is dismissed before the URL handler runs.
    EXPECT_EQ(system.protokoll.back(), "start rundll32");
    EXPECT_EQ(system.protokoll[system.protokoll.size() - 2], system.nur("meldung").back());
}

TEST(AppFensterImAblauf, GestarteterBrowserOhneUrlHandler) {
    FakeSystem system;
    installiertStarten(system, R"({"url":"https://q.example"})");
    system.datei(kEdge);
    regSpielen(system, {"MSEdgeHTM", std::string("\"") + kEdge + "\" --single-argument %1"});

    windowsMain(system);

    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().programm, kEdge);
    for (const auto& s : system.starts) EXPECT_NE(s.programm, "rundll32");
    EXPECT_TRUE(system.meldungen.empty());
}

TEST(AppFensterImAblauf, AndererStandardGehtZumUrlHandler) {
    PruefendesSystem system;
    installiertStarten(system, R"({"url":"https://q.example"})");
    system.datei(kEdge);
    system.setzeUmgebung("ProgramFiles", "C:\\Program Files");
    regSpielen(system, {"FirefoxURL-308046B0AF4A39CB", "\"C:\\FF\\firefox.exe\" -url \"%1\""});

    windowsMain(system);

    EXPECT_TRUE(system.geprueft.empty());
    EXPECT_TRUE(system.meldungen.empty());
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().programm, "rundll32");
    EXPECT_EQ(system.starts.back().argumente.back(), "https://q.example/app");
    for (const auto& s : system.starts)
        EXPECT_TRUE(s.programm == "reg" || s.programm == "rundll32") << s.programm;
}

}  // namespace
}  // namespace quendrel
