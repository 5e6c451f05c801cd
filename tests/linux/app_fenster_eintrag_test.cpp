// The app window's desktop entry on Wayland over the fake: written before the browser starts,
// named by the window's app id (after the sandbox's id for a Flatpak or Snap browser), the menu
// entry's text hidden from the menu, the entry of an earlier address removed; and every
// Chromium-family Flatpak opening the app window.
#include <gtest/gtest.h>

#include <algorithm>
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
constexpr const char* kUrl = "https://LocalHost:8443";
constexpr const char* kKennung = "chrome-localhost__app-Default";

// A home whose default browser is the entry `exec` under the id `id`.
struct Heim {
    test::FakeLinuxSystem system;
    Heim(const std::string& id, const std::string& exec) {
        system.setzeUmgebung("HOME", "/home/ana");
        system.setzeUmgebung("PATH", "/usr/bin:/bin");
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

TEST(AppFensterEintrag, VorDemBrowserUnterDerKennungDesFensters) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    ASSERT_TRUE(heim.oeffnen());

    const std::string datei = kAnwendungen + "/" + kKennung + ".desktop";
    const auto eintrag = heim.system.inhalt(datei);
    ASSERT_TRUE(eintrag) << "no entry " << datei;
    EXPECT_EQ(*eintrag, linuxstufe::fensterEintrag(kKopie, kKennung));
    EXPECT_EQ(wert(*eintrag, "Name"), "Quendrel");
    EXPECT_EQ(wert(*eintrag, "Icon"), "quendrel");
    EXPECT_EQ(wert(*eintrag, "Exec"), wert(linuxstufe::desktopEintrag(kKopie), "Exec"));
    EXPECT_EQ(wert(*eintrag, "NoDisplay"), "true");
    EXPECT_EQ(wert(*eintrag, "StartupWMClass"), kKennung);  // a key named twice reads as none
    EXPECT_EQ(heim.system.inhalt(kAufzeichnung), std::string(kKennung) + ".desktop\n");
    EXPECT_LT(heim.stelle("ersetzen " + datei + ".4242.neu -> " + datei),
              heim.stelle("start /usr/bin/chromium"));

    // The same window again: nothing is written anew.
    heim.system.protokoll.clear();
    ASSERT_TRUE(heim.oeffnen());
    for (const std::string& zeile : heim.system.protokoll)
        EXPECT_FALSE(zeile.starts_with("anlegen ")) << zeile;
}

TEST(AppFensterEintrag, EineAndereAdresseNimmtDenAltenMit) {
    Heim heim("chromium.desktop", "/usr/bin/chromium %U");
    ASSERT_TRUE(heim.oeffnen("https://alt.example"));
    const std::string alt = kAnwendungen + "/chrome-alt.example__app-Default.desktop";
    ASSERT_TRUE(heim.system.inhalt(alt));
    ASSERT_TRUE(heim.oeffnen());
    EXPECT_FALSE(heim.system.inhalt(alt));
    EXPECT_TRUE(heim.system.inhalt(kAnwendungen + "/" + kKennung + ".desktop"));
    EXPECT_EQ(heim.system.inhalt(kAufzeichnung), std::string(kKennung) + ".desktop\n");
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

TEST(AppFensterEintrag, ImSandboxNachDessenKennung) {
    struct Fall {
        const char* id;
        const char* exec;
        const char* name;
    };
    const Fall faelle[] = {
        {"com.microsoft.Edge.desktop",
         "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=/app/bin/edge "
         "--file-forwarding com.microsoft.Edge @@u %U @@",
         "com.microsoft.Edge.msedge-localhost__app-Default.desktop"},
        {"org.chromium.Chromium.desktop", "flatpak run org.chromium.Chromium @@u %U @@",
         "org.chromium.Chromium.chrome-localhost__app-Default.desktop"},
        {"chromium_chromium.desktop", "env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/chromium %U",
         "chromium.chrome-localhost__app-Default.desktop"},
        {"brave-browser.desktop", "/usr/bin/brave \"--profile-directory=Profile 2\" %U",
         "brave-localhost__app-Profile_2.desktop"},
    };
    for (const auto& f : faelle) {
        Heim heim(f.id, f.exec);
        ASSERT_TRUE(heim.oeffnen()) << f.id;
        EXPECT_TRUE(heim.system.inhalt(kAnwendungen + "/" + f.name))
            << f.id << ": " << ::testing::PrintToString(heim.system.dateienUnter(kAnwendungen));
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

    // The menu entry, its class the app id, and hidden.
    std::string erwartet = linuxstufe::desktopEintrag(kKopie);
    const std::string klasse = "StartupWMClass=Quendrel\n";
    ASSERT_TRUE(erwartet.ends_with(klasse));
    erwartet.replace(erwartet.size() - klasse.size(), klasse.size(),
                     "StartupWMClass=k\nNoDisplay=true\n");
    EXPECT_EQ(linuxstufe::fensterEintrag(kKopie, "k"), erwartet);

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
