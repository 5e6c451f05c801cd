// The app window's desktop entries over the fake: before the browser starts, the menu entry gets
// the window's app id as its class and the hidden entry is named by the id (after the sandbox's
// id for a Flatpak or Snap browser, which keeps the class itself), each written only when its
// text changes, the entry of an earlier address removed; the pause for the shell after a change,
// and none on a quiet start; and every Chromium-family Flatpak opening the app window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app_fenster.h"
#include "app_fenster_eintrag.h"
#include "app_fenster_kennung.h"
#include "desktop_eintrag.h"
#include "fake_linux_system.h"
#include "linux_installation.h"
#include "linux_stufen.h"
#include "../shared/app_schalter.h"

namespace quendrel {
namespace {

const std::string kDaten = "/home/ana/.local/share";
const std::string kAnwendungen = kDaten + "/applications";
const std::string kKopie = kDaten + "/quendrel/quendrel";
const std::string kAufzeichnung = kDaten + "/quendrel/app-fenster";
const std::string kMenue = kAnwendungen + "/quendrel.desktop";
constexpr const char* kUrl = "https://LocalHost:8443";
constexpr const char* kKennung = "chrome-localhost__app-Default";
const std::string kFenster = kAnwendungen + "/" + kKennung + ".desktop";

using std::chrono::milliseconds;
constexpr milliseconds kPause{5500};

// A home with the installed copy, whose default browser is the entry `exec` under the id `id`.
struct Heim {
    test::FakeLinuxSystem system;
    Heim(const std::string& id, const std::string& exec) {
        system.setzeUmgebung("HOME", "/home/ana");
        system.setzeUmgebung("PATH", "/usr/bin:/bin");
        system.programm(kKopie);
        for (const char* p : {"xdg-settings", "chromium", "brave", "flatpak", "env"})
            system.programm(std::string("/usr/bin/") + p);
        system.programm("/snap/bin/chromium");
        system.datei("/usr/share/applications/" + id,
                     "[Desktop Entry]\nType=Application\nName=B\nExec=" + exec + "\n");
        system.beimStart = [id](const Start& start) -> Ergebnis<Bytes> {
            if (start.programm == "xdg-settings") return Bytes(id + "\n");
            return Bytes{};
        };
    }
    bool oeffnen(const std::string& url = kUrl) {
        LinuxStufen stufen(system);
        return appFensterOeffnen(system, stufen, url, "");
    }
    std::size_t stelle(const std::string& zeile) const {
        return static_cast<std::size_t>(
            std::find(system.protokoll.begin(), system.protokoll.end(), zeile) -
            system.protokoll.begin());
    }
};

std::string wert(const std::string& eintrag, const char* schluessel) {
    return desktop::wertLesen(eintrag, schluessel).value_or("<none>");
}

TEST(AppFensterEintrag, VorDemBrowserDieKennungImMenueUndAlsName) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    // As an earlier launcher left it: the X11 class alone.
    heim.system.datei(kMenue, linuxstufe::desktopEintrag(kKopie, "Quendrel"));
    ASSERT_TRUE(heim.oeffnen());

    const auto menue = heim.system.inhalt(kMenue);
    ASSERT_TRUE(menue);
    EXPECT_EQ(*menue, linuxstufe::desktopEintrag(kKopie, kKennung));
    EXPECT_EQ(wert(*menue, "StartupWMClass"), kKennung);
    EXPECT_EQ(wert(*menue, "NoDisplay"), "<none>");

    const auto eintrag = heim.system.inhalt(kFenster);
    ASSERT_TRUE(eintrag) << "no entry " << kFenster;
    EXPECT_EQ(*eintrag, linuxstufe::fensterEintrag(kKopie, ""));
    EXPECT_EQ(wert(*eintrag, "Name"), "Quendrel");
    EXPECT_EQ(wert(*eintrag, "Icon"), "quendrel");
    EXPECT_EQ(wert(*eintrag, "Exec"), wert(*menue, "Exec"));
    EXPECT_EQ(wert(*eintrag, "NoDisplay"), "true");
    EXPECT_EQ(wert(*eintrag, "StartupWMClass"), "<none>");
    EXPECT_EQ(heim.system.inhalt(kAufzeichnung),
              std::string(kKennung) + ".desktop\n" + kKennung + "\n");
    for (const std::string& datei : {kFenster, kMenue}) {
        EXPECT_LT(heim.stelle("ersetzen " + datei + ".4242.neu -> " + datei),
                  heim.stelle("start /usr/bin/chromium"))
            << datei;
    }

    // The same window again: nothing is written anew.
    heim.system.protokoll.clear();
    ASSERT_TRUE(heim.oeffnen());
    for (const std::string& zeile : heim.system.protokoll)
        EXPECT_FALSE(zeile.starts_with("anlegen ")) << zeile;
}

// Without the installed copy there is no menu entry to point at it; the hidden one still comes.
TEST(AppFensterEintrag, OhneInstallierteKopieKeinMenueEintrag) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    heim.system.dateiLoeschen(kKopie);
    ASSERT_TRUE(heim.oeffnen());
    EXPECT_FALSE(heim.system.finden(kMenue));
    EXPECT_TRUE(heim.system.inhalt(kFenster));
}

TEST(AppFensterEintrag, EineAndereAdresseNimmtDenAltenMit) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    ASSERT_TRUE(heim.oeffnen("https://alt.example"));
    const std::string alt = kAnwendungen + "/chrome-alt.example__app-Default.desktop";
    ASSERT_TRUE(heim.system.inhalt(alt));
    ASSERT_TRUE(heim.oeffnen());
    EXPECT_FALSE(heim.system.inhalt(alt));
    EXPECT_TRUE(heim.system.inhalt(kFenster));
    EXPECT_EQ(heim.system.inhalt(kMenue), linuxstufe::desktopEintrag(kKopie, kKennung));
    EXPECT_EQ(heim.system.inhalt(kAufzeichnung),
              std::string(kKennung) + ".desktop\n" + kKennung + "\n");
}

TEST(AppFensterEintrag, NurEinenNamenDerUnsererSeinKann) {
    for (const std::string fremd : {"quendrel.desktop", "../../.bashrc", "chromium.desktop\nx",
                                    "notiz.txt", ".desktop", "chromium.desktop"}) {
        Heim heim("chromium.desktop", "/usr/bin/chromium %U");
        heim.system.datei(kAufzeichnung, fremd + "\n");
        heim.system.datei(kAnwendungen + "/chromium.desktop",
                          "[Desktop Entry]\nName=Chromium\nNoDisplay=true\n");
        ASSERT_TRUE(heim.oeffnen());
        for (const std::string& zeile : heim.system.protokoll)
            EXPECT_FALSE(zeile.starts_with("loeschen ") && !zeile.ends_with(".neu"))
                << fremd << ": " << zeile;
    }
}

// GNOME takes a sandboxed window's entry by StartupWMClass only from IDs that begin with the
// sandbox's id: there the hidden entry keeps the class, and the menu entry has none.
TEST(AppFensterEintrag, ImSandboxNachDessenKennung) {
    struct Fall {
        const char* id;
        const char* exec;
        const char* name;
        const char* kennung;
        bool sandbox;
    };
    const Fall faelle[] = {
        {"com.microsoft.Edge.desktop",
         "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=/app/bin/edge "
         "--file-forwarding com.microsoft.Edge @@u %U @@",
         "com.microsoft.Edge.msedge-localhost__app-Default.desktop",
         "msedge-localhost__app-Default", true},
        {"org.chromium.Chromium.desktop", "flatpak run org.chromium.Chromium @@u %U @@",
         "org.chromium.Chromium.chrome-localhost__app-Default.desktop", kKennung, true},
        {"chromium_chromium.desktop", "env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/chromium %U",
         "chromium.chrome-localhost__app-Default.desktop", kKennung, true},
        {"brave-browser.desktop", "/usr/bin/brave \"--profile-directory=Profile 2\" %U",
         "brave-localhost__app-Profile_2.desktop", "brave-localhost__app-Profile_2", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.id);
        Heim heim(f.id, f.exec);
        ASSERT_TRUE(heim.oeffnen());
        const auto eintrag = heim.system.inhalt(kAnwendungen + "/" + f.name);
        ASSERT_TRUE(eintrag) << ::testing::PrintToString(heim.system.dateienUnter(kAnwendungen));
        const std::string menue = wert(heim.system.inhalt(kMenue).value_or(""), "StartupWMClass");
        const std::string fenster = wert(*eintrag, "StartupWMClass");
        EXPECT_EQ(f.sandbox ? fenster : menue, f.kennung);
        EXPECT_EQ(f.sandbox ? menue : fenster, "<none>");
        EXPECT_EQ(heim.system.inhalt(kAufzeichnung),
                  std::string(f.name) + "\n" + (f.sandbox ? "" : f.kennung) + "\n");
    }
}

TEST(AppFensterEintrag, NamenUndText) {
    EXPECT_EQ(linuxstufe::eintragsName("", "chrome-a-Default"), "chrome-a-Default.desktop");
    EXPECT_EQ(linuxstufe::eintragsName("org.chromium.Chromium", "chrome-a-Default"),
              "org.chromium.Chromium.chrome-a-Default.desktop");
    const std::string lang = "chrome-" + std::string(250, 'x') + "-Default";
    EXPECT_EQ(linuxstufe::eintragsName("", lang), "quendrel-app-fenster.desktop");
    EXPECT_EQ(linuxstufe::eintragsName("com.brave.Browser", lang),
              "com.brave.Browser.quendrel-app-fenster.desktop");
    const std::string genau = std::string(255 - 8, 'x');
    EXPECT_EQ(linuxstufe::eintragsName("", genau), genau + ".desktop");

    // The menu entry's text, hidden, with the class where one is given.
    EXPECT_EQ(linuxstufe::fensterEintrag(kKopie, ""),
              linuxstufe::desktopEintrag(kKopie) + "NoDisplay=true\n");
    EXPECT_EQ(linuxstufe::fensterEintrag(kKopie, "k"),
              linuxstufe::desktopEintrag(kKopie) + "StartupWMClass=k\nNoDisplay=true\n");

    EXPECT_EQ(fenster_kennung::profilName({"/usr/bin/chromium"}, "/"), "Default");
    EXPECT_EQ(fenster_kennung::profilName(
                  {"chromium", "--profile-directory=A", "--profile-directory=Profile 3"}, "/"),
              "Profile 3");
    EXPECT_EQ(
        fenster_kennung::profilName({"chromium", "--profile-directory=Profile 4/Arbeit"}, "/"),
        "Arbeit");
}

TEST(AppFensterEintrag, OhneDatenOrdnerNichts) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    heim.system.loescheUmgebung("HOME");
    ASSERT_TRUE(heim.oeffnen());
    for (const std::string& zeile : heim.system.protokoll)
        EXPECT_FALSE(zeile.find(".desktop") != std::string::npos && zeile.starts_with("anlegen "))
            << zeile;
}

// After a change the shell gets its time to read the entries, right before the browser starts;
// a quiet start does not wait.
TEST(AppFensterEintrag, NachEinerAenderungWartetDerStartAufDieShell) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    heim.system.setzeUmgebung("WAYLAND_DISPLAY", "wayland-0");
    ASSERT_TRUE(heim.oeffnen());
    EXPECT_EQ(heim.system.pausen, std::vector<milliseconds>{kPause});
    const std::size_t pause = heim.stelle("schlafen 5500 ms");
    EXPECT_EQ(pause + 1, heim.stelle("start /usr/bin/chromium"));
    EXPECT_GT(pause, heim.stelle("ersetzen " + kMenue + ".4242.neu -> " + kMenue));

    heim.system.pausen.clear();
    ASSERT_TRUE(heim.oeffnen());
    EXPECT_TRUE(heim.system.pausen.empty()) << "a quiet start";

    ASSERT_TRUE(heim.oeffnen("https://neu.example"));
    EXPECT_EQ(heim.system.pausen, std::vector<milliseconds>{kPause}) << "another address";
}

TEST(AppFensterEintrag, OhneAnzeigeOderOhneAenderungKeinePause) {
    struct Fall {
        const char* name;
        void (*aufbauen)(test::FakeLinuxSystem&);
    };
    const Fall faelle[] = {
        {"no display", [](test::FakeLinuxSystem&) {}},
        {"empty display variables",
         [](test::FakeLinuxSystem& s) {
             s.setzeUmgebung("DISPLAY", "");
             s.setzeUmgebung("WAYLAND_DISPLAY", "");
         }},
        {"no entry could be written",
         [](test::FakeLinuxSystem& s) {
             s.setzeUmgebung("DISPLAY", ":0");
             s.datei(kAnwendungen, "kein Ordner");
         }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Heim heim("chromium.desktop", "/usr/bin/chromium %U");
        fall.aufbauen(heim.system);
        ASSERT_TRUE(heim.oeffnen());
        EXPECT_TRUE(heim.system.pausen.empty());
    }
}

// The time since the change counts; the pause never runs longer than the shell's time, even when
// the clock puts the change in the future.
TEST(AppFensterEintrag, DiePauseZaehltAbDerAenderung) {
    struct Fall {
        long long vorMs;  // how long ago the change was
        std::vector<milliseconds> pausen;
    };
    const Fall faelle[] = {
        {0, {kPause}},   {2000, {milliseconds(3500)}}, {5499, {milliseconds(1)}}, {5500, {}},
        {3'600'000, {}}, {-10'000, {kPause}}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.vorMs);
        test::FakeLinuxSystem system;
        system.setzeUmgebung("DISPLAY", ":0");
        linuxstufe::aufDieShellWarten(system, system.uhrWert - milliseconds(fall.vorMs));
        EXPECT_EQ(system.pausen, fall.pausen);
    }
    test::FakeLinuxSystem ohne;
    ohne.setzeUmgebung("DISPLAY", ":0");
    linuxstufe::aufDieShellWarten(ohne, std::nullopt);
    EXPECT_TRUE(ohne.pausen.empty());
}

// The whole sequence: the installation first, the browser chosen after it, the pause from the
// last change; the installed copy's next start is quiet; a new download installs the menu entry
// with the class recorded, and a message read meanwhile counts toward the pause.
TEST(AppFensterEintrag, ImGanzenAblauf) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    auto& system = heim.system;
    system.dateiLoeschen(kKopie);
    system.datei(system.eigenerPfadWert,
                 "\x7f"
                 "ELF#QAVR-ZIEL#{\"url\":\"https://LocalHost:8443\"}#QAVR-ENDE#\n");
    system.setzeUmgebung("DISPLAY", ":0");
    system.programm("/usr/bin/zenity");
    system.beimStart = [&system](const Start& start) -> Ergebnis<Bytes> {
        if (start.programm == "xdg-settings") return Bytes("chromium.desktop\n");
        if (start.programm == "/usr/bin/zenity") system.uhrWert += milliseconds(2000);
        return Bytes{};
    };

    linuxMain(system);
    EXPECT_EQ(system.pausen, std::vector<milliseconds>{kPause})
        << "the menu entry changed again after the message";
    EXPECT_LT(heim.stelle("start /usr/bin/zenity"), heim.stelle("start xdg-settings"));
    EXPECT_EQ(heim.stelle("schlafen 5500 ms") + 1, heim.stelle("start /usr/bin/chromium"));
    EXPECT_EQ(system.inhalt(kMenue), linuxstufe::desktopEintrag(kKopie, kKennung));

    system.pausen.clear();
    const std::string download = system.eigenerPfadWert;
    system.eigenerPfadWert = kKopie;
    linuxMain(system);
    EXPECT_TRUE(system.pausen.empty()) << "the installed copy's quiet start";

    system.eigenerPfadWert = download;
    system.dateiLoeschen(kMenue);
    system.protokoll.clear();
    linuxMain(system);
    EXPECT_EQ(system.inhalt(kMenue), linuxstufe::desktopEintrag(kKopie, kKennung));
    EXPECT_EQ(system.pausen, std::vector<milliseconds>{milliseconds(3500)});
    EXPECT_EQ(heim.stelle("schlafen 3500 ms") + 1, heim.stelle("start /usr/bin/chromium"));
}

// Every Chromium-family Flatpak opens the app window, with its profile where it may write.
TEST(FlatpakFamilie, JedeChromiumFlatpakOeffnetDasAppFenster) {
    for (const std::string appId :
         {"com.microsoft.Edge", "com.google.Chrome", "org.chromium.Chromium", "com.brave.Browser",
          "com.vivaldi.Vivaldi", "io.github.ungoogled_software.ungoogled_chromium"}) {
        const std::string exec =
            "/usr/bin/flatpak run --branch=stable --arch=x86_64 "
            "--command=/app/bin/browser --file-forwarding " +
            appId + " @@u %U @@";
        Heim heim(appId + ".desktop", exec);
        ASSERT_TRUE(heim.oeffnen()) << appId;
        ASSERT_FALSE(heim.system.starts.empty()) << appId;
        const Start& start = heim.system.starts.back();
        EXPECT_EQ(start.programm, "/usr/bin/flatpak") << appId;
        const std::vector<std::string> schalter =
            appSchalter(kUrl, "/home/ana/.var/app/" + appId + "/config/quendrel/Profil", "");
        ASSERT_GE(start.argumente.size(), schalter.size()) << appId;
        EXPECT_TRUE(std::equal(schalter.begin(), schalter.end(),
                               start.argumente.end() - static_cast<long>(schalter.size())))
            << appId;
    }
    // Another family's Flatpak still goes to the URL handler.
    Heim firefox("org.mozilla.firefox.desktop",
                 "/usr/bin/flatpak run --command=firefox org.mozilla.firefox @@u %u @@");
    EXPECT_FALSE(firefox.oeffnen());
}

}  // namespace
}  // namespace quendrel
