// The app window's id on the shortcuts, over the fake system: which id each link and pin gets,
// nothing touched while the record holds the id, the fresh links of a download, the id removed for
// a browser without a known id, and what is left alone (a missing link, another program's pin,
// a link that refuses).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_system.h"
#include "windows_stufen.h"
#include "ziel.h"

namespace quendrel {
namespace {

using test::FakeSystem;

constexpr const char* kKopie = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe";
constexpr const char* kAufzeichnung = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\app-fenster";
constexpr const char* kDesktop = "C:\\Users\\ana\\Desktop\\Quendrel.lnk";
constexpr const char* kProgramme =
    "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Quendrel.lnk";
constexpr const char* kPin =
    "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\User "
    "Pinned\\TaskBar\\Quendrel.lnk";
constexpr const char* kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
constexpr const char* kAdresse = "https://chat.example.org/app";
constexpr const char* kKennung = "Chrome.chat.exampe.org_/app.Profil.Default";

struct Aufbau {
    FakeSystem system;
    WindowsStufen stufen{system};
    Aufbau() {
        system.setzeUmgebung("LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local");
        system.setzeUmgebung("AppData", "C:\\Users\\ana\\AppData\\Roaming");
        system.shellOrdnerAnlegen();
        system.datei(kKopie);
    }
    // The links an earlier installation made, and the user's pin of the installed copy.
    void links() {
        for (const char* link : {kDesktop, kProgramme, kPin}) system.shellLink(link, kKopie);
    }
    void oeffnen(const std::string& browser = kChrome, const std::string& adresse = kAdresse) {
        stufen.vorAppFenster({browser, "--single-argument"}, adresse);
    }
    bool ohneLinkArbeit() const {
        return system.nur("shellordner").empty() && system.nur("linkziel").empty() &&
               system.nur("appkennung").empty();
    }
};

TEST(FensterVerknuepfung, JederLinkUndDerPinBekommenDieKennung) {
    Aufbau a;
    a.links();
    a.oeffnen();

    for (const char* link : {kDesktop, kProgramme, kPin})
        EXPECT_EQ(a.system.appKennung(link), kKennung) << link;
    EXPECT_EQ(a.system.inhalt(kAufzeichnung), kKennung);
    // The shell folders and the pin's target are asked only now that the id changes.
    EXPECT_EQ(a.system.nur("linkziel"),
              (std::vector<std::string>{std::string("linkziel ") + kPin}));

    // Another address is another window: its id replaces the old one.
    a.oeffnen(kChrome, "https://localhost:8443/app");
    EXPECT_EQ(a.system.appKennung(kPin), "Chrome.localhost_/app.Profil.Default");
    EXPECT_EQ(a.system.inhalt(kAufzeichnung), "Chrome.localhost_/app.Profil.Default");
}

TEST(FensterVerknuepfung, UnveraendertWirdNichtsAngefasst) {
    Aufbau a;
    a.links();
    a.system.datei(kAufzeichnung, kKennung);
    a.oeffnen();
    EXPECT_TRUE(a.ohneLinkArbeit());
    EXPECT_EQ(a.system.nur("ersetzen"), std::vector<std::string>{});
    EXPECT_EQ(a.system.appKennung(kDesktop), std::nullopt) << "left as the record says it is";

    // No id and no record: nothing to remove either.
    Aufbau b;
    b.links();
    b.oeffnen("C:\\Program Files\\Vivaldi\\Application\\vivaldi.exe");
    EXPECT_TRUE(b.ohneLinkArbeit());
    EXPECT_FALSE(b.system.inhalt(kAufzeichnung));
}

TEST(FensterVerknuepfung, NachDemDownloadAufDieFrischenLinks) {
    Aufbau a;
    const std::string geladen = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
    a.system.datei(geladen, "MZ");
    // The record already holds the id: the links a download makes anew carry none all the same.
    a.system.datei(kAufzeichnung, kKennung);
    a.stufen.installieren(geladen, {{"https://chat.example.org", ""}, Herkunft::endBlock});
    ASSERT_TRUE(a.system.verknuepfungLesen(kDesktop));
    a.oeffnen();

    EXPECT_EQ(a.system.appKennung(kDesktop), kKennung);
    EXPECT_EQ(a.system.appKennung(kProgramme), kKennung);
    EXPECT_EQ(a.system.inhalt(kAufzeichnung), kKennung);
}

TEST(FensterVerknuepfung, UnbekannterBrowserEntferntSie) {
    Aufbau a;
    a.links();
    a.oeffnen();
    ASSERT_EQ(a.system.appKennung(kDesktop), kKennung);

    // Vivaldi's and Edge Beta's ids are not known: the old id would group the window wrongly.
    for (const char* browser :
         {"C:\\Program Files\\Vivaldi\\Application\\vivaldi.exe",
          "C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application\\msedge.exe"}) {
        a.oeffnen();
        a.system.protokoll.clear();
        a.oeffnen(browser);
        for (const char* link : {kDesktop, kProgramme, kPin})
            EXPECT_EQ(a.system.appKennung(link), std::nullopt) << link;
        EXPECT_EQ(a.system.nur("appkennung").front(), std::string("appkennung ") + kDesktop + " -");
        EXPECT_FALSE(a.system.inhalt(kAufzeichnung)) << browser;
    }
}

TEST(FensterVerknuepfung, FehlendesUndFremdesBleibtUnberuehrt) {
    Aufbau a;
    // No Desktop folder, no link in Programs, a pin of another program under our name.
    a.system.shellOrdner.erase(ShellOrdner::desktop);
    a.system.shellLink(kDesktop, kKopie);
    a.system.shellLink(kPin, "C:\\Tools\\Quendrel.exe");
    a.oeffnen();

    EXPECT_TRUE(a.system.nur("appkennung").empty());
    EXPECT_EQ(a.system.appKennung(kPin), std::nullopt);
    EXPECT_EQ(a.system.inhalt(kAufzeichnung), kKennung);
}

TEST(FensterVerknuepfung, EinVerweigernderLinkHaeltNichtsAuf) {
    Aufbau a;
    a.links();
    a.system.appKennungFehler.insert(kDesktop);
    a.system.shellLink(
        "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick "
        "Launch\\User Pinned\\TaskBar\\Quendrel.lnk",
        "c:\\users\\ANA\\appdata\\local\\quendrel\\.\\Quendrel.exe");
    a.oeffnen();

    EXPECT_EQ(a.system.appKennung(kDesktop), std::nullopt);
    EXPECT_EQ(a.system.appKennung(kProgramme), kKennung);
    EXPECT_EQ(a.system.appKennung(kPin), kKennung) << "the installed copy in another spelling";
    EXPECT_EQ(a.system.inhalt(kAufzeichnung), kKennung);
}

TEST(FensterVerknuepfung, OhneLocalAppDataNichts) {
    Aufbau a;
    a.links();
    a.system.loescheUmgebung("LOCALAPPDATA");
    a.oeffnen();
    EXPECT_TRUE(a.ohneLinkArbeit());
}

}  // namespace
}  // namespace quendrel
