// The app window end to end: the real launcher asks the xdg-settings stand-in for the default
// browser, reads that browser's desktop entry in the case's data folders, and starts it with the
// app window's switches, detached, once the menu entry and the window's hidden entry name the
// window's app id; another family's browser gets the address through xdg-open;
// without an answer it searches PATH. The launcher lies at its installed place, so that no
// installation comes in between.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_schalter.h"
#include "fall.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kUrl = "https://q.example";
constexpr const char* kPin = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
constexpr const char* kFehlerAnfang = "Das App-Fenster konnte nicht geöffnet werden:\n";

struct BrowserFall {
    Fall fall;
    BrowserFall() { fall.launcherStempeln("data/quendrel/quendrel", kUrl, kPin); }

    // xdg-settings names this desktop-file id.
    void standard(const std::string& id) { fall.standIn("xdg-settings", id + "\n"); }
    // A desktop entry at `ort` (relative to the case) whose Exec is `exec`.
    void eintrag(const std::string& ort, const std::string& exec) {
        fall.schreiben(ort, "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec +
                                "\nCategories=Network;WebBrowser;\n");
    }
    // A browser stand-in that keeps running until the launcher has ended.
    std::string browser(const std::string& ort) {
        const std::string pfad = fall.standIn(ort);
        fall.halten(pfad);
        return pfad;
    }
    std::string profil() const { return fall.pfad("config/quendrel/Profil"); }
};

// The question, asked with its answer captured and waited for.
void fragteXdgSettings(const Lauf& lauf) {
    const auto frage = lauf.starts("xdg-settings");
    ASSERT_EQ(frage.size(), 1u) << lauf.bericht();
    EXPECT_EQ(frage[0].argumente, (std::vector<std::string>{"get", "default-web-browser"}));
    EXPECT_TRUE(frage[0].stdinNull && frage[0].stderrNull) << frage[0].roh;
    EXPECT_FALSE(frage[0].stdoutNull) << "the answer is read: " << frage[0].roh;
    EXPECT_TRUE(lauf.endeVorLauncher(frage[0])) << lauf.bericht();
}

// The browser's one start: this program, these words, detached, holding nothing of ours, and the
// launcher did not wait for it.
void appFensterGestartet(const Lauf& lauf, const std::string& programm,
                         const std::vector<std::string>& argumente) {
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler, "");
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 2u) << lauf.bericht();
    const Ereignis& b = starts[1];
    EXPECT_EQ(b.programm, programm) << b.roh;
    EXPECT_EQ(b.argumente, argumente) << b.roh;
    EXPECT_TRUE(b.abgeloest()) << b.roh;
    EXPECT_EQ(b.offen, std::vector<std::string>{}) << b.roh;
    EXPECT_FALSE(lauf.endeVorLauncher(b)) << lauf.bericht();
}

std::vector<std::string> mit(std::vector<std::string> vorne, const std::vector<std::string>& s) {
    vorne.insert(vorne.end(), s.begin(), s.end());
    return vorne;
}

// ---- a Chromium-family default ---------------------------------------------------------------

TEST(AppFenster, ChromiumStandardMitGenauDenSchaltern) {
    BrowserFall b;
    b.standard("chromium.desktop");
    const std::string chromium = b.browser("browsers/chromium");
    b.eintrag("data/applications/chromium.desktop", execWort(chromium) + " %U");

    const Lauf lauf = b.fall.starten();

    fragteXdgSettings(lauf);
    appFensterGestartet(lauf, chromium, appSchalter(kUrl, b.profil(), kPin));
    EXPECT_TRUE(b.fall.gibtEs("config/quendrel/Profil"));
    // The launcher's own folder and environment, passed on as they are.
    const Ereignis browser = lauf.starts().at(1);
    EXPECT_EQ(browser.ordner, b.fall.pfad("work"));
    EXPECT_EQ(browser.umgebung, (std::map<std::string, std::string>{
                                    {"HOME", b.fall.pfad("home")},
                                    {"PATH", b.fall.pfad("bin")},
                                    {"XDG_CONFIG_HOME", b.fall.pfad("config")},
                                    {"XDG_DATA_DIRS", b.fall.pfad("share")},
                                    {"XDG_DATA_HOME", b.fall.pfad("data")},
                                }));

    // Before it, the menu entry names the window's app id as its class, and the hidden entry
    // named by the id has none; both valid entries.
    const std::string kennung = "chrome-q.example__app-Default";
    const auto menue = b.fall.lesen("data/applications/quendrel.desktop");
    const auto fenster = b.fall.lesen("data/applications/" + kennung + ".desktop");
    ASSERT_TRUE(menue && fenster) << ::testing::PrintToString(b.fall.dateienUnter("data"));
    EXPECT_NE(menue->find("\nStartupWMClass=" + kennung + "\n"), std::string::npos) << *menue;
    EXPECT_EQ(menue->find("NoDisplay"), std::string::npos) << *menue;
    EXPECT_EQ(fenster->find("StartupWMClass"), std::string::npos) << *fenster;
    EXPECT_NE(fenster->find("\nNoDisplay=true\n"), std::string::npos) << *fenster;
    EXPECT_EQ(b.fall.lesen("data/quendrel/app-fenster"), kennung + ".desktop\n" + kennung + "\n");
    for (const std::string& datei : {std::string("quendrel.desktop"), kennung + ".desktop"}) {
        const Ausgang geprueft = ausfuehren(
            {"/usr/bin/desktop-file-validate", b.fall.pfad("data/applications/" + datei)});
        EXPECT_EQ(geprueft.status, 0) << datei << ": " << geprueft.ausgabe;
    }
}

// Where the entry is found, and which words of its Exec come before ours.
TEST(AppFenster, EintragWirdGefundenUndSeineWorteBleiben) {
    {
        SCOPED_TRACE("in XDG_DATA_DIRS, a quoted program with a space, a switch of its own");
        BrowserFall b;
        b.fall.umgebungSetzen("XDG_DATA_DIRS", b.fall.pfad("share-a") + ":" + b.fall.pfad("share"));
        b.standard("google-chrome.desktop");
        const std::string chrome = b.browser("browsers/Google Chrome/chrome");
        b.eintrag("share/applications/google-chrome.desktop",
                  execWort(chrome) + " --enable-features=X %U");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(lauf, chrome,
                            mit({"--enable-features=X"}, appSchalter(kUrl, b.profil(), kPin)));
    }
    {
        SCOPED_TRACE("the user's own switches, after the address too, in their order");
        BrowserFall b;
        b.standard("chromium.desktop");
        const std::string chromium = b.browser("browsers/chromium");
        b.eintrag("data/applications/chromium.desktop",
                  execWort(chromium) + " --a %U --incognito \"--b=c d\"");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(
            lauf, chromium,
            mit({"--a", "--incognito", "--b=c d"}, appSchalter(kUrl, b.profil(), kPin)));
    }
    {
        SCOPED_TRACE("the data home before XDG_DATA_DIRS");
        BrowserFall b;
        b.standard("brave-browser.desktop");
        const std::string brave = b.browser("browsers/brave");
        b.eintrag("data/applications/brave-browser.desktop", execWort(brave) + " %U");
        b.eintrag("share/applications/brave-browser.desktop",
                  execWort(b.fall.pfad("browsers/falsch")) + " %U");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(lauf, brave, appSchalter(kUrl, b.profil(), kPin));
    }
    {
        SCOPED_TRACE("an id that names a subfolder");
        BrowserFall b;
        b.standard("vendor-chromium.desktop");
        const std::string chromium = b.browser("browsers/chromium");
        b.eintrag("share/applications/vendor/chromium.desktop", execWort(chromium) + " %U");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(lauf, chromium, appSchalter(kUrl, b.profil(), kPin));
    }
    {
        SCOPED_TRACE("an env prefix: env on PATH, the browser its argument");
        BrowserFall b;
        b.standard("chromium.desktop");
        const std::string env = b.browser("bin/env");
        const std::string chromium = b.fall.pfad("browsers/chromium");
        b.eintrag("data/applications/chromium.desktop",
                  "env GDK_BACKEND=x11 " + execWort(chromium) + " %U");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(
            lauf, env, mit({"GDK_BACKEND=x11", chromium}, appSchalter(kUrl, b.profil(), kPin)));
    }
}

// As GLib looks an id up: an entry marked Hidden is deleted, and with it the same id in the later
// folders (the id still names the family, so the search on PATH follows); a FIFO in an entry's
// place is no entry and is passed over at once. The run's time limit guards against a hang.
TEST(AppFenster, VerborgenerEintragUndFifoAnSeinerStelle) {
    {
        SCOPED_TRACE("Hidden=true");
        BrowserFall b;
        b.standard("chromium.desktop");
        const std::string gesucht = b.browser("bin/chromium");
        b.fall.schreiben("data/applications/chromium.desktop",
                         "[Desktop Entry]\nType=Application\nName=Browser\nHidden=true\nExec=" +
                             execWort(b.fall.pfad("browsers/versteckt")) + " %U\n");
        b.eintrag("share/applications/chromium.desktop",
                  execWort(b.fall.pfad("browsers/darunter")) + " %U");
        const Lauf lauf = b.fall.starten();
        appFensterGestartet(lauf, gesucht, appSchalter(kUrl, b.profil(), kPin));
    }
    {
        SCOPED_TRACE("a FIFO in the data home");
        BrowserFall b;
        b.standard("chromium.desktop");
        const std::string chromium = b.browser("browsers/chromium");
        b.fall.ordnerAnlegen("data/applications");
        ASSERT_EQ(mkfifo(b.fall.pfad("data/applications/chromium.desktop").c_str(), 0600), 0);
        b.eintrag("share/applications/chromium.desktop", execWort(chromium) + " %U");
        const Lauf lauf = b.fall.starten(std::chrono::seconds(10));
        appFensterGestartet(lauf, chromium, appSchalter(kUrl, b.profil(), kPin));
    }
}

// A Flatpak browser: its words up to the application id, then ours; the profile inside the
// sandbox's own folder, which the browser may write.
TEST(AppFenster, FlatpakBrowser) {
    BrowserFall b;
    b.standard("com.google.Chrome.desktop");
    const std::string flatpak = b.browser("bin/flatpak");
    b.eintrag("share/applications/com.google.Chrome.desktop",
              "flatpak run --branch=stable --arch=x86_64 --command=/app/bin/chrome "
              "--file-forwarding com.google.Chrome @@u %U @@");
    const std::string profil =
        b.fall.pfad("home/.var/app/com.google.Chrome/config/quendrel/Profil");

    const Lauf lauf = b.fall.starten();

    appFensterGestartet(lauf, flatpak,
                        mit({"run", "--branch=stable", "--arch=x86_64", "--command=/app/bin/chrome",
                             "--file-forwarding", "com.google.Chrome"},
                            appSchalter(kUrl, profil, kPin)));
    EXPECT_TRUE(b.fall.gibtEs(profil));
}

// xdg-settings may leave a helper behind that still holds its output: the answer is read once
// xdg-settings itself has ended, and the launcher goes on without waiting for the helper.
TEST(AppFenster, XdgSettingsLaesstEinenHelferZurueck) {
    BrowserFall b;
    b.standard("chromium.desktop");
    b.fall.hintergrundLassen(b.fall.pfad("bin/xdg-settings"));
    const std::string chromium = b.browser("browsers/chromium");
    b.eintrag("data/applications/chromium.desktop", execWort(chromium) + " %U");

    const Lauf lauf = b.fall.starten();

    fragteXdgSettings(lauf);
    appFensterGestartet(lauf, chromium, appSchalter(kUrl, b.profil(), kPin));
    const auto helfer = lauf.hintergrund();
    ASSERT_EQ(helfer.size(), 1u) << lauf.bericht();
    EXPECT_FALSE(lauf.endeVorLauncher(helfer[0].pid)) << lauf.bericht();
}

// ---- another family's default ---------------------------------------------------------------

TEST(AppFenster, FirefoxStandardGehtAnXdgOpen) {
    BrowserFall b;
    b.standard("firefox.desktop");
    const std::string firefox = b.fall.standIn("browsers/firefox");
    b.fall.standIn("chromium");  // on PATH, and still not taken
    b.eintrag("data/applications/firefox.desktop", firefox + " %u");
    b.fall.halten(b.fall.pfad("bin/xdg-open"));

    const Lauf lauf = b.fall.starten();

    fragteXdgSettings(lauf);
    appFensterGestartet(lauf, b.fall.pfad("bin/xdg-open"),
                        std::vector<std::string>{std::string(kUrl) + "/app"});
    EXPECT_FALSE(b.fall.gibtEs("config/quendrel")) << "no profile for a browser never started";
}

// ---- the search ----------------------------------------------------------------------------

struct Suche {
    const char* name;
    const char* antwort;           // what xdg-settings prints
    int status;                    // and its exit code
    std::vector<const char*> bin;  // browsers in bin/
    const char* gewinner;          // the one started, relative to the case
};

void PrintTo(const Suche& s, std::ostream* aus) { *aus << s.name; }

class SucheAufPath : public ::testing::TestWithParam<Suche> {};

TEST_P(SucheAufPath, ErsterBekannterBrowser) {
    const Suche& s = GetParam();
    BrowserFall b;
    b.fall.standIn("xdg-settings", s.antwort, s.status);
    for (const char* name : s.bin) b.fall.standIn(name);
    b.fall.halten(b.fall.pfad(s.gewinner));

    const Lauf lauf = b.fall.starten();

    appFensterGestartet(lauf, b.fall.pfad(s.gewinner), appSchalter(kUrl, b.profil(), kPin));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    AppFenster, SucheAufPath,
    ::testing::Values(
        Suche{"KeineAntwort", "", 0, {"vivaldi", "chromium", "google-chrome"}, "bin/google-chrome"},
        Suche{"XdgSettingsScheitert", "chromium.desktop\n", 4,
              {"vivaldi", "chromium-browser"}, "bin/chromium-browser"},
        // A failed query knows nothing, whatever it printed: not another family's browser.
        Suche{"XdgSettingsScheitertMitAntwort", "firefox.desktop\n", 4, {"chromium"},
              "bin/chromium"},
        Suche{"ChromiumOhneEintrag", "chromium.desktop\n", 0,
              {"vivaldi-stable", "brave-browser"}, "bin/brave-browser"},
        Suche{"VorneInDerListe", "", 0,
              {"vivaldi", "microsoft-edge", "microsoft-edge-stable", "google-chrome-stable"},
              "bin/microsoft-edge-stable"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// Empty and relative PATH entries would search the current folder: they are passed over.
TEST(AppFenster, SucheUebergehtLeereUndRelativePfade) {
    BrowserFall b;
    b.fall.standIn("work/microsoft-edge-stable");
    b.fall.standIn("work/rel/microsoft-edge");
    const std::string chrome = b.fall.standIn("bin2/google-chrome");
    b.fall.halten(chrome);
    b.fall.umgebungSetzen("PATH", ":.:rel:" + b.fall.pfad("bin") + "::" + b.fall.pfad("bin2"));

    const Lauf lauf = b.fall.starten();

    appFensterGestartet(lauf, chrome, appSchalter(kUrl, b.profil(), kPin));
}

TEST(AppFenster, NichtsGefundenGehtAnXdgOpen) {
    BrowserFall b;
    const std::string oeffnen = b.fall.pfad("bin/xdg-open");
    b.fall.halten(oeffnen);

    const Lauf lauf = b.fall.starten();

    fragteXdgSettings(lauf);
    appFensterGestartet(lauf, oeffnen, std::vector<std::string>{std::string(kUrl) + "/app"});
}

// A default browser that cannot be started: said on standard error with the program and the
// reason, then the address goes to xdg-open.
TEST(AppFenster, FehlstartWirdGesagtDannXdgOpen) {
    BrowserFall b;
    b.standard("chromium.desktop");
    const std::string kaputt = b.fall.pfad("browsers/chromium");
    b.fall.schreiben(kaputt, "kein Programm\n", 0755);
    b.eintrag("data/applications/chromium.desktop", execWort(kaputt) + " %U");

    const Lauf lauf = b.fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    ASSERT_EQ(lauf.fehler.rfind(kFehlerAnfang, 0), 0u) << lauf.fehler;
    const std::string grund = lauf.fehler.substr(std::string(kFehlerAnfang).size());
    EXPECT_EQ(grund.rfind("„" + kaputt + "“: ", 0), 0u) << grund;
    EXPECT_GT(grund.size(), kaputt.size() + 12) << "and the reason: " << grund;
    EXPECT_NE(grund.find("(Fehler 8)\n"), std::string::npos) << grund;
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 2u) << lauf.bericht();
    EXPECT_EQ(starts[1].name, "xdg-open");
    EXPECT_EQ(starts[1].argumente, std::vector<std::string>{std::string(kUrl) + "/app"});
}

}  // namespace
}  // namespace quendrel::e2e
