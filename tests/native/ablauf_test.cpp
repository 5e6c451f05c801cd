// The launch sequence: target check first, then installation, app window, URL handler.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "meldung.h"
#include "texte.h"
#include "windows_stufen.h"

namespace quendrel {
namespace {

using test::FakeSystem;

constexpr const char* kExe = "C:\\Users\\ana\\Downloads\\Quendrel.exe";

// The content of a launcher file that carries an address: the JSON stands between the two markers,
// behind a few leading bytes. Without such a block the run ends with the message about the missing
// address.
std::string mitBlock(const std::string& json) { return "MZ\n#QAVR-ZIEL#" + json + "#QAVR-ENDE#\n"; }

TEST(Ablauf, OhneAdresseNurDieMeldung) {
    FakeSystem system;
    system.modulPfad = kExe;
    system.datei(kExe, "MZ kein Block");
    // Both folders are defined, so an installation would have somewhere to go; that nothing is
    // written below is due to the missing address alone.
    system.setzeUmgebung("LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local");
    system.setzeUmgebung("APPDATA", "C:\\Users\\ana\\AppData\\Roaming");

    windowsMain(system);

    ASSERT_EQ(system.meldungen.size(), 1u);
    EXPECT_EQ(system.meldungen[0].text,
              "Diese Datei enthält keine Serveradresse.\n\n"
              "Bitte die App erneut von der Quendrel-Seite herunterladen.");
    EXPECT_EQ(system.meldungen[0].titel, "Quendrel");
    EXPECT_EQ(system.meldungen[0].stil, 0x40u);
    EXPECT_TRUE(system.starts.empty());
    EXPECT_TRUE(system.nur("schreiben").empty());
    EXPECT_TRUE(system.nur("ordner").empty());
    // The last entry of the log must be the box itself, which also catches operations that the
    // three checks above do not name.
    EXPECT_EQ(system.protokoll.back(), system.nur("meldung").back())
        << "nothing may follow the box";
}

TEST(Ablauf, ZielpruefungVorJederWirkung) {
    FakeSystem system;
    system.modulPfad = kExe;
    system.datei(kExe, mitBlock(R"({"url":"https://q"})"));
    system.setzeUmgebung("LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local");

    windowsMain(system);

    ASSERT_FALSE(system.protokoll.empty());
    // The first logged operation is reading the end of the program file, where the block stands.
    // Anything that ran before the check would take this place in the log.
    EXPECT_EQ(system.protokoll.front(), std::string("ende ") + kExe);
}

TEST(Ablauf, OhneBrowserUebernimmtDerUrlHandler) {
    for (const std::string url : {"https://q.example", "https://q.example/", "https://a b/c"}) {
        FakeSystem system;
        system.modulPfad = kExe;
        system.datei(kExe, mitBlock(R"({"url":")" + url + R"("})"));

        windowsMain(system);

        ASSERT_FALSE(system.starts.empty());
        // Only the last start counts here, because the browser lookup may have started programs
        // before it.
        const Start& letzter = system.starts.back();
        EXPECT_EQ(letzter.programm, "rundll32");
        EXPECT_EQ(letzter.argumente,
                  (std::vector<std::string>{"url.dll,FileProtocolHandler", url + "/app"}));
        // The handler is started visibly and not waited for.
        EXPECT_FALSE(letzter.verborgen);
        EXPECT_EQ(letzter.warten, Warten::nicht);
        EXPECT_TRUE(system.meldungen.empty());
    }
}

TEST(Ablauf, FehlschlagDesUrlHandlersBleibtStill) {
    FakeSystem system;
    system.modulPfad = kExe;
    system.datei(kExe, mitBlock(R"({"url":"https://q"})"));
    // Fails every start, the browser lookup's included, so the run has to get past earlier
    // failures to reach the handler.
    system.beimStart = [](const Start&) -> Ergebnis<Bytes> { return Fehler{"geht nicht"}; };

    windowsMain(system);

    ASSERT_FALSE(system.starts.empty()) << "the URL handler was not even tried";
    EXPECT_EQ(system.starts.back().programm, "rundll32");
}

// Running out of memory ends the stage it happens in as that stage's other failures end it;
// the run goes on with the next step and returns normally.
TEST(Ablauf, SpeichermangelEndetNurSeineStufe) {
    const std::string kLokal = "C:\\Users\\ana\\AppData\\Local";
    const std::string kKopie = kLokal + "\\Quendrel\\Quendrel.exe";
    struct Fall {
        const char* name;
        // Written exactly as the operation appears in the log.
        std::string bei;                  // the operation that runs out of memory
        std::vector<std::string> starts;  // the programs started or tried, in order
        std::vector<std::string> meldungen;
        bool installiert;
    };
    // The later the shortage, the more is already done. In "target" no address is known, so
    // nothing is started. In "copy" no installed file results, yet the browser steps still run. In
    // "shortcuts" the copy is in place, but the message that all is set up does not come. In the
    // last two the installation was complete, so that message appears.
    const Fall faelle[] = {
        {"target", std::string("ende ") + kExe, {}, {kKeineAdresse}, false},
        // One export shows both default-browser keys; neither names a browser.
        {"copy", std::string("oeffnen ") + kExe, {"reg", "rundll32"}, {}, false},
        {"shortcuts", "verknuepfung desktop Quendrel.lnk", {"reg", "rundll32"}, {}, true},
        {"browser lookup", "start reg", {"reg", "rundll32"}, {kEingerichtet}, true},
        {"URL handler", "start rundll32", {"reg", "rundll32"}, {kEingerichtet}, true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeSystem system;
        system.modulPfad = kExe;
        system.datei(kExe, mitBlock(R"({"url":"https://q"})"));
        system.setzeUmgebung("LOCALAPPDATA", kLokal);
        system.speicherMangelBei = fall.bei;

        windowsMain(system);

        // Guards against a case that tests nothing: a text in the table that matches no operation
        // would stay set, and the run would simply succeed.
        EXPECT_TRUE(system.speicherMangelBei.empty()) << "the operation was reached";
        std::vector<std::string> programme;
        // Cuts off "start ", six characters: "start rundll32" becomes "rundll32". The names come
        // from the log because a start that ran out of memory counts as tried.
        for (const auto& zeile : system.nur("start")) programme.push_back(zeile.substr(6));
        EXPECT_EQ(programme, fall.starts);
        std::vector<std::string> texte;
        for (const auto& m : system.meldungen) texte.push_back(m.text);
        EXPECT_EQ(texte, fall.meldungen);
        EXPECT_EQ(system.inhalt(kKopie).has_value(), fall.installiert);
    }
}

TEST(Ablauf, ZielKommtAusDerAufgeloestenDatei) {
    // Started through a link: the block is read from the file the link points at.
    FakeSystem system;
    system.modulPfad = "C:\\Users\\ana\\Desktop\\Q.exe";
    system.verknuepfung("C:\\Users\\ana\\Desktop\\Q.exe", "C:\\Apps\\Echt\\Quendrel.exe");
    system.datei("C:\\Apps\\Echt\\Quendrel.exe", mitBlock(R"({"url":"https://echt"})"));
    system.datei("C:\\Apps\\Echt\\server.json", R"({"url":"https://falsch"})");

    windowsMain(system);

    ASSERT_FALSE(system.nur("ende").empty());
    // The first read already goes to the link's target; the path the program was started by is
    // never the first one read.
    EXPECT_EQ(system.nur("ende").front(), "ende C:\\Apps\\Echt\\Quendrel.exe");
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().argumente.back(), "https://echt/app");
}

TEST(Meldung, ZeigtTextMitTitelUndStil) {
    FakeSystem system;
    // The line feed must arrive in the box unchanged, as one text in one box.
    meldung(system, "Zeile 1\nZeile 2");
    ASSERT_EQ(system.meldungen.size(), 1u);
    EXPECT_EQ(system.meldungen[0].text, "Zeile 1\nZeile 2");
    EXPECT_EQ(system.meldungen[0].titel, "Quendrel");
    EXPECT_EQ(system.meldungen[0].stil, 0x40u);
}

}  // namespace
}  // namespace quendrel
