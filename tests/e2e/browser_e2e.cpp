// The app window end to end: the real launcher asks Wine's real reg.exe for the default browser
// (through a stand-in that records each start and passes it on), searches the program folders the
// case points it at, and starts recording stand-ins in their place. Registry state lives once per
// Wine prefix: each case writes the keys it needs and removes them again, and the cases run one
// after another.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "pfad.h"
#include "pfade.h"
#include "text.h"
#include "../shared/app_schalter.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kHttps =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https";
constexpr const wchar_t* kUserChoice =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
// Where Windows 11 keeps the choice from 24H2 on; the value sits in its sub-key "ProgId".
constexpr const wchar_t* kUserChoiceLatest =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoiceLatest";
constexpr const char* kFehlerAnfang = "Das App-Fenster konnte nicht geöffnet werden:\n";

constexpr const char* kEdge = "Microsoft\\Edge\\Application\\msedge.exe";
constexpr const char* kChrome = "Google\\Chrome\\Application\\chrome.exe";
constexpr const char* kBrave = "BraveSoftware\\Brave-Browser\\Application\\brave.exe";

// The places the launcher reads, owned by one case: cleared before and after it.
// Wine's HKCR shows only the machine's classes, not the user's, so the classes go there.
class Registrierung {
public:
    Registrierung() { aufraeumen(); }
    ~Registrierung() { aufraeumen(); }
    Registrierung(const Registrierung&) = delete;
    Registrierung& operator=(const Registrierung&) = delete;

    void progIdSetzen(const std::string& progId) { wahlSetzen(kUserChoice, progId); }
    void progIdNeuSetzen(const std::string& progId) {
        wahlSetzen(std::wstring(kUserChoiceLatest) + L"\\ProgId", progId);
    }

    // The class's open command; without a command only the key, with no default value.
    void befehlSetzen(const std::string& progId, std::optional<std::string> befehl,
                      DWORD typ = REG_SZ) {
        klassen_.push_back(L"Software\\Classes\\" + stuetze::w(progId));
        const std::wstring schluessel = klassen_.back() + L"\\shell\\open\\command";
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, schluessel.c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        LSTATUS status = ERROR_SUCCESS;
        if (befehl) {
            const std::wstring wert = stuetze::w(*befehl);
            status = RegSetValueExW(h, nullptr, 0, typ, reinterpret_cast<const BYTE*>(wert.c_str()),
                                    static_cast<DWORD>((wert.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(h);
        ASSERT_EQ(status, ERROR_SUCCESS);
    }

private:
    static void wahlSetzen(const std::wstring& schluessel, const std::string& progId) {
        const std::wstring wert = stuetze::w(progId);
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CURRENT_USER, schluessel.c_str(), L"ProgId", REG_SZ, wert.c_str(),
                            static_cast<DWORD>((wert.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }

    void aufraeumen() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kUserChoice);
        RegDeleteTreeW(HKEY_CURRENT_USER, kUserChoiceLatest);
        for (const auto& klasse : klassen_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, klasse.c_str());
    }

    std::vector<std::wstring> klassen_;
};

// A run with the reg starts set apart from the other events.
struct BrowserLauf : Lauf {
    std::vector<Ereignis> reg;
};

// One case: the harness's folder with the real reg.exe in charge, and the registry it owns.
struct BrowserFall {
    BrowserFall() {
        // The stand-in on PATH records each reg start and passes it on to the system's own.
        fall.schreiben("bin\\reg.weiter", stuetze::systemOrdner() + "\\reg.exe");
    }

    // Placed where it would be installed, so the run goes straight to the browser.
    BrowserLauf starten(const std::string& json) {
        fall.launcherAblegen("local\\Quendrel\\Quendrel.exe", endBlock(json));
        BrowserLauf lauf{fall.launcherStarten(), {}};
        std::erase_if(lauf.ereignisse, [&](const Ereignis& e) {
            if (e.art != Ereignis::Art::start || e.name != "reg.exe") return false;
            lauf.reg.push_back(e);
            return true;
        });
        return lauf;
    }

    std::string profil() const { return fall.pfad("roaming\\Quendrel\\Profil"); }

    Fall fall;
    Registrierung registrierung;
};

// Each reg start: hidden, an export of the key into a file of the launcher's own in the temporary
// folder, which is gone once the launcher has ended.
void regExporte(const BrowserLauf& lauf, const std::vector<std::string>& schluessel) {
    ASSERT_EQ(lauf.reg.size(), schluessel.size()) << lauf.bericht();
    for (std::size_t i = 0; i < schluessel.size(); ++i) {
        const Ereignis& e = lauf.reg[i];
        ASSERT_EQ(e.argumente.size(), 4u) << e.roh;
        EXPECT_EQ(e.argumente[0], "export") << e.roh;
        EXPECT_EQ(e.argumente[1], schluessel[i]) << e.roh;
        EXPECT_EQ(e.argumente[3], "/y") << e.roh;
        const std::string& datei = e.argumente[2];
        EXPECT_TRUE(text::gleichOhneGross(pfad::ordner(datei), stuetze::tempOrdner())) << datei;
        EXPECT_EQ(text::klein(pfad::letzterTeil(datei)).rfind("quendrel-", 0), 0u) << datei;
        EXPECT_FALSE(stuetze::gibtEs(datei)) << datei;
        EXPECT_TRUE(e.versteckt()) << e.roh;
    }
}

std::string klasse(const std::string& progId) {
    return "HKEY_CLASSES_ROOT\\" + progId + "\\shell\\open\\command";
}

void nurUrlHandler(const BrowserLauf& lauf, const std::string& adresse) {
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    EXPECT_EQ(starts[0].name, "rundll32.exe") << lauf.bericht();
    EXPECT_EQ(starts[0].argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", adresse}));
    EXPECT_FALSE(starts[0].versteckt());
}

// Only the old key, as Windows before 11 24H2 keeps it.
TEST(AppFenster, ChromiumStandardbrowserImAppModus) {
    BrowserFall b;
    const std::string chrome = b.fall.standInAblegen("Standard Browser\\chrome.exe");
    b.fall.standInAblegen(std::string("programs\\") + kEdge);
    // A profile path with a space must reach the browser as one argument.
    b.fall.umgebungSetzen("APPDATA", b.fall.pfad("Roaming Daten"));
    b.registrierung.progIdSetzen("QuendrelTest.ChromeHTML");
    b.registrierung.befehlSetzen("QuendrelTest.ChromeHTML",
                                 "\"" + chrome + "\" --single-argument %1");
    const std::string pin = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";

    const BrowserLauf lauf =
        b.starten(R"({"url":"https://q.example:8443","pin":")" + pin + R"("})");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    EXPECT_EQ(starts[0].programm, chrome);
    const std::string profil = b.fall.pfad("Roaming Daten\\Quendrel\\Profil");
    EXPECT_EQ(starts[0].argumente, appSchalter("https://q.example:8443", profil, pin))
        << lauf.bericht();
    EXPECT_TRUE(starts[0].versteckt()) << lauf.bericht();
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    EXPECT_TRUE(b.fall.gibtEs(profil));
    // One export shows both choices, one more the class's command.
    regExporte(lauf, {kHttps, klasse("QuendrelTest.ChromeHTML")});
}

// Windows 11 from 24H2 on may leave the old key naming a browser the user left long ago. An
// empty newer value, or one whose class opens nothing (a browser removed since), leaves the choice
// to the old key.
TEST(AppFenster, NeuererSchluesselVorDemAlten) {
    enum class Neuer { chrome, leer, ohneBefehl };
    for (const Neuer neuer : {Neuer::chrome, Neuer::leer, Neuer::ohneBefehl}) {
        SCOPED_TRACE(neuer == Neuer::chrome ? "neuerer nennt Chrome"
                     : neuer == Neuer::leer ? "neuerer leer"
                                            : "neuerer ohne Befehl");
        BrowserFall b;
        const std::string chrome = b.fall.standInAblegen("Neu\\chrome.exe");
        const std::string edge = b.fall.standInAblegen("Alt\\msedge.exe");
        b.registrierung.progIdNeuSetzen(neuer == Neuer::chrome       ? "QuendrelTest.ChromeHTML"
                                        : neuer == Neuer::ohneBefehl ? "QuendrelTest.Entfernt"
                                                                     : "");
        if (neuer == Neuer::ohneBefehl) b.registrierung.befehlSetzen("QuendrelTest.Entfernt", {});
        b.registrierung.befehlSetzen("QuendrelTest.ChromeHTML",
                                     "\"" + chrome + "\" --single-argument %1");
        b.registrierung.progIdSetzen("QuendrelTest.MSEdgeHTM");
        b.registrierung.befehlSetzen("QuendrelTest.MSEdgeHTM",
                                     "\"" + edge + "\" --single-argument %1");

        const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        const auto starts = lauf.starts();
        ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
        EXPECT_EQ(starts[0].programm, neuer == Neuer::chrome ? chrome : edge);
        EXPECT_EQ(starts[0].argumente, appSchalter("https://q.example", b.profil(), ""))
            << lauf.bericht();
        EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
        switch (neuer) {
            case Neuer::chrome:
                regExporte(lauf, {kHttps, klasse("QuendrelTest.ChromeHTML")});
                break;
            case Neuer::leer: regExporte(lauf, {kHttps, klasse("QuendrelTest.MSEdgeHTM")}); break;
            case Neuer::ohneBefehl:
                regExporte(lauf, {kHttps, klasse("QuendrelTest.Entfernt"),
                                  klasse("QuendrelTest.MSEdgeHTM")});
                break;
        }
    }
}

// reg's console prints in the OEM code page, which holds none of these letters; the export file
// is UTF-16 and holds them all.
TEST(AppFenster, BrowserUnterOrdnerMitJedemZeichen) {
    BrowserFall b;
    const std::string heim = "Łukasz Дмитрий 日本\\AppData\\";
    const std::string chrome =
        b.fall.standInAblegen(heim + "Local\\Google\\Chrome\\Application\\chrome.exe");
    b.fall.umgebungSetzen("APPDATA", b.fall.pfad(heim + "Roaming"));
    b.registrierung.progIdSetzen("QuendrelTest.ChromeHTML");
    b.registrierung.befehlSetzen("QuendrelTest.ChromeHTML",
                                 "\"" + chrome + "\" --single-argument %1");

    const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    EXPECT_EQ(starts[0].programm, chrome);
    const std::string profil = b.fall.pfad(heim + "Roaming\\Quendrel\\Profil");
    EXPECT_EQ(starts[0].argumente, appSchalter("https://q.example", profil, "")) << lauf.bericht();
    EXPECT_TRUE(starts[0].versteckt());
    regExporte(lauf, {kHttps, klasse("QuendrelTest.ChromeHTML")});
}

TEST(AppFenster, AndererStandardbrowserGehtZumUrlHandler) {
    // Firefox in the old key with an Edge installed, or in the newer key over a Chrome in the old.
    for (const bool imNeueren : {false, true}) {
        SCOPED_TRACE(imNeueren ? "im neueren Schlüssel" : "im alten Schlüssel");
        BrowserFall b;
        const std::string firefox = b.fall.standInAblegen("Mozilla Firefox\\firefox.exe");
        b.fall.standInAblegen(std::string("programs\\") + kEdge);
        b.registrierung.befehlSetzen("QuendrelTest.FirefoxURL",
                                     "\"" + firefox + "\" -osint -url \"%1\"");
        if (imNeueren) {
            const std::string chrome = b.fall.standInAblegen("Alt\\chrome.exe");
            b.registrierung.progIdNeuSetzen("QuendrelTest.FirefoxURL");
            b.registrierung.progIdSetzen("QuendrelTest.ChromeHTML");
            b.registrierung.befehlSetzen("QuendrelTest.ChromeHTML",
                                         "\"" + chrome + "\" --single-argument %1");
        } else {
            b.registrierung.progIdSetzen("QuendrelTest.FirefoxURL");
        }

        const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        nurUrlHandler(lauf, "https://q.example/app");
        EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
        EXPECT_FALSE(b.fall.gibtEs("roaming\\Quendrel"));
    }
}

TEST(AppFenster, OhneStandardWurzelnVorBrowsern) {
    BrowserFall b;
    // Chrome in the 32-bit folder wins over Edge in the 64-bit one; a folder named like Edge's
    // program in the 32-bit folder is passed over.
    const std::string chrome = b.fall.standInAblegen(std::string("programs86\\") + kChrome);
    b.fall.standInAblegen(std::string("programs\\") + kEdge);
    b.fall.standInAblegen(std::string("local\\") + kBrave);
    b.fall.schreiben(std::string("programs86\\") + kEdge + "\\darin", "");

    const BrowserLauf lauf = b.starten(R"({"url":"https://q.example/"})");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    EXPECT_EQ(starts[0].programm, chrome);
    // No pin: seven switches. The address keeps the URL's own slash.
    EXPECT_EQ(starts[0].argumente, appSchalter("https://q.example/", b.profil(), ""))
        << lauf.bericht();
    EXPECT_TRUE(starts[0].versteckt());
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    EXPECT_TRUE(b.fall.gibtEs(b.profil()));
}

TEST(AppFenster, ChromiumProgIdOhneBefehlSucht) {
    // The class's command key is there without a default value, or the class is missing.
    for (const bool schluessel : {true, false}) {
        SCOPED_TRACE(schluessel ? "ohne Standardwert" : "ohne Klasse");
        BrowserFall b;
        b.registrierung.progIdSetzen("QuendrelTest.MSEdgeHTM");
        if (schluessel) b.registrierung.befehlSetzen("QuendrelTest.MSEdgeHTM", std::nullopt);
        const std::string brave = b.fall.standInAblegen(std::string("local\\") + kBrave);

        const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        const auto starts = lauf.starts();
        ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
        EXPECT_EQ(starts[0].programm, brave);
        EXPECT_EQ(starts[0].argumente, appSchalter("https://q.example", b.profil(), ""));
        EXPECT_TRUE(starts[0].versteckt());
        EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    }
}

TEST(AppFenster, NichtsGefundenStillZumUrlHandler) {
    BrowserFall b;

    const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    nurUrlHandler(lauf, "https://q.example/app");
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    EXPECT_FALSE(b.fall.gibtEs("roaming\\Quendrel"));
    // No choice: the one export of both keys is all.
    regExporte(lauf, {kHttps});
}

TEST(AppFenster, FehlstartMeldetUndFaelltZurueck) {
    // What lies at the default browser's path: nothing, or a file that is not a program.
    for (const char* datei : {static_cast<const char*>(nullptr), "nur Text, kein Programm"}) {
        SCOPED_TRACE(datei ? "kein Programm" : "Datei fehlt");
        BrowserFall b;
        const std::string chrome = b.fall.pfad("Chrome\\chrome.exe");
        if (datei) b.fall.schreiben(chrome, datei);
        b.registrierung.progIdSetzen("QuendrelTest.ChromeHTML");
        b.registrierung.befehlSetzen("QuendrelTest.ChromeHTML",
                                     "\"" + chrome + "\" --single-argument %1");

        const BrowserLauf lauf = b.starten(R"({"url":"https://q.example"})");

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        ASSERT_EQ(lauf.ereignisse.size(), 2u) << lauf.bericht();
        const Ereignis& box = lauf.ereignisse[0];
        ASSERT_EQ(box.art, Ereignis::Art::box) << lauf.bericht();
        EXPECT_EQ(box.titel, "Quendrel");
        ASSERT_EQ(box.text.rfind(kFehlerAnfang, 0), 0u) << box.text;
        const std::string grund = box.text.substr(std::string(kFehlerAnfang).size());
        EXPECT_NE(grund.find(chrome), std::string::npos)
            << "the error names the program: " << grund;
        EXPECT_GT(grund.size(), chrome.size()) << "and the reason: " << grund;
        // The box is dismissed before the URL handler takes over.
        const Ereignis& handler = lauf.ereignisse[1];
        ASSERT_EQ(handler.art, Ereignis::Art::start) << lauf.bericht();
        EXPECT_EQ(handler.name, "rundll32.exe");
        EXPECT_EQ(handler.argumente, (std::vector<std::string>{"url.dll,FileProtocolHandler",
                                                               "https://q.example/app"}));
        EXPECT_TRUE(b.fall.gibtEs(b.profil()));
    }
}

}  // namespace
}  // namespace quendrel::e2e
