// Browser discovery on Linux over the fake: the default browser's desktop entry, its family,
// the search on PATH, the profile folder, and the app window's start as the launcher makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app_fenster.h"
#include "fake_linux_system.h"
#include "linux_browser.h"
#include "linux_stufen.h"
#include "../shared/app_schalter.h"

namespace quendrel {
namespace {

using Woerter = std::vector<std::string>;

// The address stands between the file forwarding marks. The reader must drop both marks along with
// the field code, or they would reach the browser as arguments.
constexpr const char* kFlatpakChrome =
    "flatpak run --branch=stable --arch=x86_64 --command=/app/bin/chrome --file-forwarding "
    "com.google.Chrome @@u %U @@";
const Woerter kFlatpakChromeBefehl = {"flatpak",
                                      "run",
                                      "--branch=stable",
                                      "--arch=x86_64",
                                      "--command=/app/bin/chrome",
                                      "--file-forwarding",
                                      "com.google.Chrome"};

// The action group carries a second Exec, so a reader that ignores groups shows up as the word
// "falsch". The text goes in raw: quoting and escapes are up to the caller.
std::string eintrag(const std::string& exec) {
    return "[Desktop Entry]\nVersion=1.0\nType=Application\nName=Browser\nExec=" + exec +
           "\n\n[Desktop Action new-window]\nName=Neues Fenster\nExec=falsch --new-window\n";
}

// A user's Linux: a home, the usual PATH, xdg-settings printing what the test says (nothing
// set: its start fails). Every path the entry's lookup tests is noted.
class Linux : public test::FakeLinuxSystem {
public:
    // No value and an empty text differ: with no value the start itself fails, while an empty text
    // is a successful start that printed nothing.
    std::optional<Bytes> standard;
    // Holds only the paths tested since xdg-settings last started, because the hook below empties
    // it at that moment.
    std::vector<std::string> geprueft;

    Linux() {
        setzeUmgebung("HOME", "/home/ana");
        setzeUmgebung("PATH", "/usr/local/bin:/usr/bin:/bin");
        programm("/usr/bin/xdg-settings");
        // The hook captures this object, so its answers follow later changes to standard. Programs
        // other than xdg-settings succeed with empty output.
        beimStart = [this](const Start& start) -> Ergebnis<Bytes> {
            if (start.programm != "xdg-settings") return Bytes{};
            geprueft.clear();  // the program's own lookup on PATH is no entry's
            if (!standard) return Fehler{"xdg-settings: Fehler 4"};
            return *standard;
        };
    }
    // Notes the path before the fake answers, so paths that do not exist are recorded too.
    PfadArt pfadPruefen(const std::string& pfad) override {
        geprueft.push_back(pfad);
        return FakeLinuxSystem::pfadPruefen(pfad);
    }
    // Runs the discovery under test against this system. The name hides the fake's own lookup by
    // path for a variable of type Linux.
    StandardBrowserInfo finden() { return linuxstufe::standardBrowserFinden(*this); }
};

TEST(LinuxStandardBrowser, FragtXdgSettingsVerborgenUndWartet) {
    Linux system;
    system.standard = "chromium.desktop\n";
    // The entry's program is not set up as a file here. The command comes back all the same, so
    // discovery reports what the entry says without testing that the program exists.
    system.datei("/usr/share/applications/chromium.desktop", eintrag("/usr/bin/chromium %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/usr/bin/chromium"});
    ASSERT_EQ(system.starts.size(), 1u);
    EXPECT_EQ(system.starts[0].programm, "xdg-settings");
    EXPECT_EQ(system.starts[0].argumente, (Woerter{"get", "default-web-browser"}));
    // The printed text is the answer, so the launcher must wait for this start and collect its
    // output.
    EXPECT_EQ(system.starts[0].warten, Warten::mitAusgabe);
}

TEST(LinuxStandardBrowser, NurEineGueltigeIdIstEineAntwort) {
    struct Fall {
        const char* name;
        std::optional<Bytes> ausgabe;
        bool gefunden;
    };
    // Surrounding blanks, tabs and line ends are cut off, but what remains must be a single plain
    // file name ending in .desktop. Two lines are not reduced to the first one.
    const Fall faelle[] = {
        {"mit Leerraum", " \tchromium.desktop \r\n", true},
        {"Start misslingt", std::nullopt, false},
        {"nichts ausgegeben", "", false},
        {"nur ein Zeilenende", "\n", false},
        {"zwei Zeilen", "chromium.desktop\nfirefox.desktop\n", false},
        {"keine Desktop-Datei", "chromium\n", false},
        {"ein Pfad", "/usr/share/applications/chromium.desktop\n", false},
        {"aus dem Ordner heraus", "../../../../home/ana/chromium.desktop\n", false},
    };
    for (const auto& f : faelle) {
        Linux system;
        system.standard = f.ausgabe;
        system.datei("/usr/share/applications/chromium.desktop", eintrag("chromium %U"));
        // This file gives the case that climbs out of the folder a real target: from
        // /usr/share/applications the steps upward end at the root and then lead here. Without it
        // that case would fail to find anything for the wrong reason.
        system.datei("/home/ana/chromium.desktop", eintrag("chromium %U"));
        const StandardBrowserInfo info = system.finden();
        EXPECT_EQ(info.befehl, f.gefunden ? Woerter{"chromium"} : Woerter{}) << f.name;
        // Without a valid id the family stays empty. That differs from "andere", which is the
        // answer for an id that is valid but not known as Chromium's.
        EXPECT_EQ(info.art, f.gefunden ? "chromium" : "") << f.name;
        if (!f.gefunden) {
            // A bad id must be refused before a path is built from it, not merely end in a file
            // that is missing.
            EXPECT_TRUE(system.geprueft.empty()) << f.name;
        }
    }
}

// Entries are added from the weakest place to the strongest and none is removed, so each new
// answer proves that the later place wins over all those before it.
TEST(LinuxStandardBrowser, DatenHeimVorDenDatenordnernUndUnterordnerIds) {
    Linux system;
    system.standard = "google-chrome.desktop\n";
    system.datei("/usr/share/applications/google-chrome.desktop",
                 eintrag("/usr/bin/google-chrome-stable %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/usr/bin/google-chrome-stable"});
    // The hyphen may also stand for a subfolder, so google-chrome.desktop is found as
    // google/chrome.desktop. This reading in an earlier data folder beats the literal name in a
    // later one: all readings are tried in one folder before the next.
    system.datei("/usr/local/share/applications/google/chrome.desktop", eintrag("/usr/local/c %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/usr/local/c"});
    system.datei("/home/ana/.local/share/applications/google-chrome.desktop",
                 eintrag("/home/ana/bin/chrome %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/home/ana/bin/chrome"});

    // The variables, where set, name the folders; the first data folder is the most important.
    system.setzeUmgebung("XDG_DATA_HOME", "/daten");
    // The variables replace the default folders. The entries set up above still exist, yet /b
    // answers, because neither the home folder nor /usr/share is looked at any more. The relative
    // item in the middle does not end the search.
    system.setzeUmgebung("XDG_DATA_DIRS", "/a:relativ:/b");
    system.datei("/b/applications/google-chrome.desktop", eintrag("/b/chrome %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/b/chrome"});
    system.datei("/a/applications/google/chrome.desktop", eintrag("/a/chrome %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/a/chrome"});
    system.datei("/daten/applications/google-chrome.desktop", eintrag("/daten/chrome %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/daten/chrome"});
}

TEST(LinuxStandardBrowser, SuchtNurUnterApplications) {
    Linux system;
    // If every hyphen became a slash, this id would read ../../../etc/chromium.desktop and leave
    // the applications folder. The id itself is valid, so paths must be tested, but none of them
    // may contain a ".." folder.
    system.standard = "..-..-..-etc-chromium.desktop\n";
    system.finden();
    ASSERT_FALSE(system.geprueft.empty());
    for (const std::string& pfad : system.geprueft) {
        EXPECT_NE(pfad.find("/applications/"), std::string::npos) << pfad;
        EXPECT_EQ(pfad.find("/../"), std::string::npos) << pfad;
    }
    // A folder of the id's name is no entry.
    system.standard = "chromium.desktop\n";
    // The folder lies in the place that is searched first, so the lookup must tell a folder from a
    // file and go on to /usr/share.
    system.ordner("/home/ana/.local/share/applications/chromium.desktop");
    system.datei("/usr/share/applications/chromium.desktop", eintrag("/usr/bin/chromium %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/usr/bin/chromium"});
}

// As GLib looks an id up: an entry that cannot be read is passed over; one marked Hidden is
// deleted and takes the same id in the later folders with it, though its id still tells the
// family.
TEST(LinuxStandardBrowser, UnlesbaresUebergangenVerborgenesGeloescht) {
    const std::string heim = "/home/ana/.local/share/applications/chromium.desktop";
    Linux system;
    system.standard = "chromium.desktop\n";
    system.datei("/usr/share/applications/chromium.desktop", eintrag("/usr/bin/chromium %U"));
    system.datei(heim, eintrag("/home/ana/chromium %U"));
    // The file still exists but reading it fails, so finding the path is not enough to settle the
    // lookup.
    system.unlesbar.insert(heim);
    EXPECT_EQ(system.finden().befehl, Woerter{"/usr/bin/chromium"});

    system.unlesbar.clear();
    // The text now has two Desktop Entry groups, with Hidden in the first and Exec in the second.
    // The reader takes both as one, which the Hidden=false case below shows by finding the
    // command.
    system.datei(heim, "[Desktop Entry]\nHidden=true\n" + eintrag("/home/ana/chromium %U"));
    const StandardBrowserInfo verborgen = system.finden();
    // A usable entry for the same id still lies in /usr/share. An empty command proves that the
    // search stopped at the hidden one.
    EXPECT_TRUE(verborgen.befehl.empty());
    EXPECT_EQ(verborgen.art, "chromium");

    system.datei(heim, "[Desktop Entry]\nHidden=false\n" + eintrag("/home/ana/chromium %U"));
    EXPECT_EQ(system.finden().befehl, Woerter{"/home/ana/chromium"});
}

TEST(LinuxStandardBrowser, ArtAusIdUndProgramm) {
    struct Fall {
        const char* id;
        std::optional<std::string> datei;  // the entry's text; none: no file
        Woerter befehl;
        // Expected family. A command that was understood and one that was not can both give either
        // value, so it is checked apart from the command.
        const char* art;
    };
    const std::string snap =
        "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/chromium_chromium.desktop "
        "/snap/bin/chromium %U";
    // The last cases break the entry in different ways: no Exec, an open quote, a field code with
    // no program, and a file of more than 70 KiB whose first lines would be valid. Each gives no
    // command, yet a Brave id still gives "chromium". In x.desktop the only Exec belongs to an
    // action, so its chromium path must not count for the family.
    const Fall faelle[] = {
        {"com.google.Chrome.desktop", eintrag(kFlatpakChrome), kFlatpakChromeBefehl, "chromium"},
        {"brave-browser.desktop",
         eintrag("/usr/bin/brave-browser-stable %U"),
         {"/usr/bin/brave-browser-stable"},
         "chromium"},
        {"chromium_chromium.desktop",
         eintrag(snap),
         {"env",
          "BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/chromium_chromium.desktop",
          "/snap/bin/chromium"},
         "chromium"},
        {"firefox-esr.desktop",
         eintrag("/usr/lib/firefox-esr/firefox-esr %u"),
         {"/usr/lib/firefox-esr/firefox-esr"},
         "andere"},
        {"org.mozilla.firefox.desktop",
         eintrag("flatpak run --branch=stable --command=firefox --file-forwarding "
                 "org.mozilla.firefox @@u %u @@"),
         {"flatpak", "run", "--branch=stable", "--command=firefox", "--file-forwarding",
          "org.mozilla.firefox"},
         "andere"},
        // The program after an env prefix tells the family where the id does not.
        {"mein-browser.desktop",
         eintrag("env LANG=de_DE.UTF-8 /opt/google/chrome/chrome %U"),
         {"env", "LANG=de_DE.UTF-8", "/opt/google/chrome/chrome"},
         "chromium"},
        {"mein-browser.desktop", eintrag("/opt/web/web %U"), {"/opt/web/web"}, "andere"},
        // No usable command: the id alone tells the family.
        {"com.google.Chrome.desktop", std::nullopt, {}, "chromium"},
        {"firefox.desktop", std::nullopt, {}, "andere"},
        {"brave-browser.desktop",
         "[Desktop Entry]\nType=Application\nDBusActivatable=true\n",
         {},
         "chromium"},
        {"brave-browser.desktop", eintrag("\"/usr/bin/brave %U"), {}, "chromium"},
        {"brave-browser.desktop", eintrag("%U"), {}, "chromium"},
        {"brave-browser.desktop",
         eintrag("brave %U") + std::string(70 * 1024, '#'),
         {},
         "chromium"},
        {"x.desktop", "[Desktop Action a]\nExec=/usr/bin/chromium\n", {}, "andere"},
    };
    for (const auto& f : faelle) {
        Linux system;
        system.standard = std::string(f.id) + "\n";
        // Without a text no file is created, so the id is valid but leads to no entry.
        if (f.datei) system.datei(std::string("/usr/share/applications/") + f.id, *f.datei);
        const StandardBrowserInfo info = system.finden();
        EXPECT_EQ(info.befehl, f.befehl) << f.id;
        EXPECT_EQ(info.art, f.art) << f.id;
    }
}

TEST(LinuxBrowserSuchen, NamenInIhrerFolgeDannDerPfad) {
    // This is the order of preference the search must follow, not just a set of names.
    const Woerter namen = {"microsoft-edge-stable", "microsoft-edge", "google-chrome-stable",
                           "google-chrome",         "brave-browser",  "chromium",
                           "chromium-browser",      "vivaldi-stable", "vivaldi"};
    Linux system;
    // /bin is the last folder on PATH, the weakest place a program can have.
    for (const std::string& name : namen) system.programm("/bin/" + name);
    // Each name is looked for through all of PATH before the next one: every earlier name in
    // the last folder beats vivaldi in the first, and vivaldi in the first beats it in the last.
    system.programm("/usr/local/bin/vivaldi");
    // Each round removes the name just found, so the next one must come up. The loop stops before
    // vivaldi, whose copy in /usr/local/bin has to win first: the last round removes
    // vivaldi-stable, then /usr/local/bin/vivaldi answers, and /bin/vivaldi only after that one is
    // gone.
    for (std::size_t i = 0; i + 1 < namen.size(); ++i) {
        EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{"/bin/" + namen[i]});
        system.dateiLoeschen("/bin/" + namen[i]);
    }
    EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{"/usr/local/bin/vivaldi"});
    system.dateiLoeschen("/usr/local/bin/vivaldi");
    EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{"/bin/vivaldi"});
    system.dateiLoeschen("/bin/vivaldi");
    // With nothing installed the result is an empty list, not a list holding an empty word.
    EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{});
}

TEST(LinuxBrowserSuchen, NieImAktuellenOrdner) {
    Linux system;
    system.aktuellerOrdnerWert = "/home/ana/Downloads";
    // These two programs lie exactly where a careless search would end: the empty PATH item and
    // "." would lead to the first, the relative item "bin" to the second.
    system.programm("/home/ana/Downloads/chromium");
    system.programm("/home/ana/Downloads/bin/chromium");
    // The name is right and the folder is absolute, but the file is not executable, so it must be
    // passed over.
    system.datei("/usr/bin/google-chrome", "kein Programm");
    system.setzeUmgebung("PATH", ":.:bin:/usr/bin");
    EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{});
    system.programm("/opt/bin/chromium");
    // The unusable items stay in front, which shows that they are skipped and do not end the
    // search.
    system.setzeUmgebung("PATH", ":.:bin:/usr/bin:/opt/bin");
    EXPECT_EQ(linuxstufe::browserSuchen(system), Woerter{"/opt/bin/chromium"});
}

// A sandboxed browser can write only to certain folders, so the profile's place is worked out from
// the command that starts it.
TEST(LinuxProfilOrdner, DortWoDerBrowserSchreibenDarf) {
    constexpr const char* normal = "/home/ana/.config/quendrel/Profil";
    struct Fall {
        Woerter befehl;
        std::string profil;
    };
    // An env prefix and its assignments are skipped first. For flatpak the application id is the
    // first word after "run" that is not an option, so "flatpak --user run --command=brave
    // com.brave.Browser" gives com.brave.Browser. For a snap the name ends at the dot, so
    // web-apps.browser gives web-apps, while an instance suffix as in chromium_beta2 stays. Since
    // these names become part of a path, a malformed one falls back to the usual folder.
    const Fall faelle[] = {
        {{"/usr/bin/chromium"}, normal},
        {{"env", "A=1", "/usr/bin/chromium"}, normal},
        {kFlatpakChromeBefehl, "/home/ana/.var/app/com.google.Chrome/config/quendrel/Profil"},
        {{"/usr/bin/flatpak", "run", "org.chromium.Chromium"},
         "/home/ana/.var/app/org.chromium.Chromium/config/quendrel/Profil"},
        {{"env", "A=1", "flatpak", "--user", "run", "--command=brave", "com.brave.Browser"},
         "/home/ana/.var/app/com.brave.Browser/config/quendrel/Profil"},
        {{"/snap/bin/chromium"}, "/home/ana/snap/chromium/common/quendrel/Profil"},
        {{"env", "BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/c.desktop",
          "/snap/bin/chromium"},
         "/home/ana/snap/chromium/common/quendrel/Profil"},
        {{"/snap/bin/chromium_beta2"}, "/home/ana/snap/chromium_beta2/common/quendrel/Profil"},
        {{"/snap/bin/web-apps.browser"}, "/home/ana/snap/web-apps/common/quendrel/Profil"},
        // Names that are none, or that would lead elsewhere: the usual folder.
        {{"flatpak", "info", "org.chromium.Chromium"}, normal},
        {{"flatpak", "run"}, normal},
        {{"flatpak", "run", "chromium"}, normal},
        {{"flatpak", "run", ".."}, normal},
        {{"flatpak", "run", "org..Chromium"}, normal},
        {{"flatpak", "run", "org.chromium."}, normal},
        {{"flatpak", "run", "../../.ssh"}, normal},
        {{"flatpak", "run", "org.x/../../../.config"}, normal},
        {{"flatpak", "run", "org.chromium.Chromium//beta"}, normal},
        {{"/snap/bin/"}, normal},
        {{"/snap/bin/../../usr/bin/chromium"}, normal},
        {{"/snap/bin/Chromium"}, normal},
        {{"/snap/bin/chromium_"}, normal},
        {{"/snap/bin/chromium_a_b"}, normal},
        {{"/snap/bin/chrom ium"}, normal},
        {{"/usr/bin/snap/bin/chromium"}, normal},
    };
    for (const auto& f : faelle) {
        Linux system;
        // The last word labels a failure, so every case needs a command of at least one word.
        EXPECT_EQ(linuxstufe::profilOrdner(system, f.befehl), f.profil) << f.befehl.back();
    }
}

TEST(LinuxProfilOrdner, KonfigurationsordnerUndOhneHeim) {
    Linux system;
    // The variable replaces ~/.config as the base of the usual folder.
    system.setzeUmgebung("XDG_CONFIG_HOME", "/konfig");
    EXPECT_EQ(linuxstufe::profilOrdner(system, {"chromium"}), "/konfig/quendrel/Profil");
    // Without a home the sandbox's folder is unknown.
    system.setzeUmgebung("HOME", "");
    EXPECT_EQ(linuxstufe::profilOrdner(system, kFlatpakChromeBefehl), "/konfig/quendrel/Profil");
    EXPECT_EQ(linuxstufe::profilOrdner(system, {"/snap/bin/chromium"}), "/konfig/quendrel/Profil");
}

// ---------------------------------------------------------------------------------------------
// The app window as the Linux launcher opens it.

constexpr const char* kUrl = "https://chat.example:8443";
constexpr const char* kPin = "AAAA/bbbb+cccc=";

// Leaves out the question to xdg-settings, so a test can count what was started besides it. Other
// helpers would remain in the list and break the expected count of one.
std::vector<Start> browserStarts(const Linux& system) {
    std::vector<Start> r;
    for (const Start& s : system.starts) {
        if (s.programm != "xdg-settings") r.push_back(s);
    }
    return r;
}

// Takes the first list by value and extends that copy, so the test's own data stays as it was.
Woerter plus(Woerter vorn, const Woerter& hinten) {
    vorn.insert(vorn.end(), hinten.begin(), hinten.end());
    return vorn;
}

TEST(LinuxAppFenster, ChromiumStandardMitDenWortenSeinesEintrags) {
    struct Fall {
        const char* id;
        std::string exec;
        // When the command begins with env or flatpak, that is the program, and the browser's own
        // path or id stands here among the arguments.
        Woerter vorn;  // the entry's words after the program
        std::string programm;
        std::string profil;
    };
    // In the first case "--a %U --incognito" and the quoted "--b=c d" become the three arguments
    // --a, --incognito and --b=c d. The address code vanishes, the space inside the quotes
    // survives, and the launcher's switches follow at the end.
    const Fall faelle[] = {
        // The user's own switches after the address stay, in their order, before ours.
        {"chromium.desktop",
         "/usr/bin/chromium --a %U --incognito \"--b=c d\"",
         {"--a", "--incognito", "--b=c d"},
         "/usr/bin/chromium",
         "/home/ana/.config/quendrel/Profil"},
        {"chromium.desktop",
         "env GTK_USE_PORTAL=1 /usr/bin/chromium --enable-features=X %U",
         {"GTK_USE_PORTAL=1", "/usr/bin/chromium", "--enable-features=X"},
         "env",
         "/home/ana/.config/quendrel/Profil"},
        {"com.google.Chrome.desktop", kFlatpakChrome,
         Woerter(kFlatpakChromeBefehl.begin() + 1, kFlatpakChromeBefehl.end()), "flatpak",
         "/home/ana/.var/app/com.google.Chrome/config/quendrel/Profil"},
        {"chromium_chromium.desktop",
         "env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/chromium %U",
         {"BAMF_DESKTOP_FILE_HINT=/x.desktop", "/snap/bin/chromium"},
         "env",
         "/home/ana/snap/chromium/common/quendrel/Profil"},
    };
    for (const auto& f : faelle) {
        Linux system;
        system.programm("/usr/bin/env");
        system.programm("/usr/bin/flatpak");
        system.programm("/usr/bin/chromium");
        // google-chrome comes before chromium in the search order, so a launcher that searched
        // instead of using the entry would start this program and fail the test.
        system.programm("/usr/bin/google-chrome");  // never searched for
        system.standard = std::string(f.id) + "\n";
        system.datei(std::string("/usr/share/applications/") + f.id, eintrag(f.exec));
        LinuxStufen stufen(system);
        ASSERT_TRUE(appFensterOeffnen(system, stufen, kUrl, kPin)) << f.id;
        const std::vector<Start> browser = browserStarts(system);
        ASSERT_EQ(browser.size(), 1u) << f.id;
        EXPECT_EQ(browser[0].programm, f.programm) << f.id;
        // The expected switches come from appSchalter itself, so this checks their place, the
        // profile folder and the pin passed in, not the wording of the switches.
        EXPECT_EQ(browser[0].argumente, plus(f.vorn, appSchalter(kUrl, f.profil, kPin))) << f.id;
        // The browser may run for hours, and waiting would keep the launcher alive as long.
        EXPECT_EQ(browser[0].warten, Warten::nicht) << f.id;
        // The folder must also be created, not only named in the switches. This finds the entry
        // anywhere in the log and does not check that it came before the start.
        EXPECT_NE(std::find(system.protokoll.begin(), system.protokoll.end(), "ordner " + f.profil),
                  system.protokoll.end())
            << f.id;
    }
}

TEST(LinuxAppFenster, FirefoxStandardStartetKeinenBrowser) {
    Linux system;
    // An installed Chromium makes the case count: the search would find it, but a known default of
    // another family must keep the launcher from opening a browser the user did not choose.
    system.programm("/usr/bin/chromium");
    system.standard = "firefox-esr.desktop\n";
    system.datei("/usr/share/applications/firefox-esr.desktop",
                 eintrag("/usr/lib/firefox-esr/firefox-esr %u"));
    LinuxStufen stufen(system);
    // False means that no window was opened, which leaves the address to the URL handler.
    EXPECT_FALSE(appFensterOeffnen(system, stufen, kUrl, kPin));
    EXPECT_TRUE(browserStarts(system).empty());
}

TEST(LinuxAppFenster, UnbekannterOderUnbrauchbarerStandardFuehrtZurSuche) {
    struct Fall {
        const char* name;
        std::optional<Bytes> standard;
        std::optional<std::string> datei;  // the entry below /usr/share/applications
    };
    // The first two cases give no id at all. The last two name a Chromium browser but yield no
    // command for it. Both kinds lead to the search, unlike the Firefox default above, whose
    // family is known to be another.
    const Fall faelle[] = {
        {"xdg-settings misslingt", std::nullopt, std::nullopt},
        {"nichts gesetzt", "", std::nullopt},
        {"Chrome ohne Eintrag", "com.google.Chrome.desktop\n", std::nullopt},
        {"Brave ohne Exec", "brave-browser.desktop\n", "[Desktop Entry]\nType=Application\n"},
    };
    for (const auto& f : faelle) {
        Linux system;
        system.standard = f.standard;
        // Only the Brave case has an entry text, which is why the file name can be fixed.
        if (f.datei) system.datei("/usr/share/applications/brave-browser.desktop", *f.datei);
        system.programm("/usr/bin/chromium");
        // Both browsers are installed, and google-chrome must win because its name comes earlier
        // in the search.
        system.programm("/usr/bin/google-chrome");
        LinuxStufen stufen(system);
        ASSERT_TRUE(appFensterOeffnen(system, stufen, kUrl, kPin)) << f.name;
        const std::vector<Start> browser = browserStarts(system);
        ASSERT_EQ(browser.size(), 1u) << f.name;
        EXPECT_EQ(browser[0].programm, "/usr/bin/google-chrome") << f.name;
        EXPECT_EQ(browser[0].argumente,
                  appSchalter(kUrl, "/home/ana/.config/quendrel/Profil", kPin))
            << f.name;
    }
    // Nothing found: no start, the URL handler's turn.
    Linux leer;
    LinuxStufen stufen(leer);
    EXPECT_FALSE(appFensterOeffnen(leer, stufen, kUrl, kPin));
    EXPECT_TRUE(browserStarts(leer).empty());
}

TEST(LinuxAppFenster, GefundenesSnapChromiumBekommtSeinenOrdner) {
    Linux system;
    // The PATH set up by the class has no /snap/bin, so the search would miss the program without
    // this line.
    system.setzeUmgebung("PATH", "/usr/bin:/bin:/snap/bin");
    system.programm("/snap/bin/chromium");
    LinuxStufen stufen(system);
    ASSERT_TRUE(appFensterOeffnen(system, stufen, kUrl, ""));
    const std::vector<Start> browser = browserStarts(system);
    ASSERT_EQ(browser.size(), 1u);
    EXPECT_EQ(browser[0].programm, "/snap/bin/chromium");
    // A command found by the search goes through the same choice of profile folder as one from an
    // entry. The pin is empty here, and the expected switches are built with the same empty pin.
    EXPECT_EQ(browser[0].argumente,
              appSchalter(kUrl, "/home/ana/snap/chromium/common/quendrel/Profil", ""));
}

TEST(LinuxUrlHandler, XdgOpenOhneWarten) {
    Linux system;
    system.programm("/usr/bin/xdg-open");
    linuxstufe::standardBrowser(system, "https://chat.example/app");
    // A single start also shows that the handler does not ask xdg-settings first, as xdg-open
    // picks the browser itself.
    ASSERT_EQ(system.starts.size(), 1u);
    EXPECT_EQ(system.starts[0].programm, "xdg-open");
    // The address is passed on unchanged as one argument, with no shell between that could split
    // it.
    EXPECT_EQ(system.starts[0].argumente, Woerter{"https://chat.example/app"});
    EXPECT_EQ(system.starts[0].warten, Warten::nicht);
}

}  // namespace
}  // namespace quendrel
