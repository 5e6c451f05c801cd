// The harness and its stand-in on their own, without the launcher: what a stand-in records must
// be exactly what it received, and the watcher must see and close a box.
#include <gtest/gtest.h>

#include "harness.h"

namespace quendrel::e2e {
namespace {

struct Zeile {
    std::string befehlszeile;  // after the program name
    std::vector<std::string> argumente;
};

class StandInArgumente : public ::testing::TestWithParam<Zeile> {};

TEST_P(StandInArgumente, ZeichnetAufWasDieLaufzeitZerlegte) {
    Fall fall;
    const std::string programm = fall.standInAblegen("werkzeug.exe");
    const Lauf lauf = fall.ausfuehren(programm, "werkzeug.exe " + GetParam().befehlszeile);

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    ASSERT_EQ(lauf.ereignisse.size(), 1u) << lauf.bericht();
    const Ereignis& e = lauf.ereignisse[0];
    ASSERT_EQ(e.art, Ereignis::Art::start) << lauf.bericht();
    EXPECT_EQ(e.argumente, GetParam().argumente) << lauf.bericht();
    EXPECT_EQ(e.argv0, "werkzeug.exe");
    EXPECT_EQ(e.befehlszeile, "werkzeug.exe " + GetParam().befehlszeile);
}

INSTANTIATE_TEST_SUITE_P(Tabelle, StandInArgumente,
                         ::testing::Values(Zeile{"a \"b c\" d", {"a", "b c", "d"}},
                                           Zeile{"\"\" x", {"", "x"}},
                                           Zeile{"\"a\\\"b\"", {"a\"b"}},
                                           Zeile{"a\\\\\"b c\"", {"a\\b c"}},
                                           Zeile{"\"zeile 1\nzeile 2\"", {"zeile 1\nzeile 2"}},
                                           Zeile{"\"Grüße \xF0\x9F\x98\x80\" {\"x\":1}",
                                                 {"Grüße \xF0\x9F\x98\x80", "{x:1}"}}));

TEST(StandIn, KenntNameOrdnerUmgebungUndExitCode) {
    Fall fall;
    const std::string programm = fall.standInAblegen("Werkzeug.exe", {}, 7);
    const Lauf lauf = fall.ausfuehren(programm, "werkzeug query x");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 7u);
    ASSERT_EQ(lauf.starts("werkzeug.exe").size(), 1u) << lauf.bericht();
    const Ereignis e = lauf.starts("WERKZEUG.EXE")[0];
    EXPECT_EQ(e.name, "werkzeug.exe");
    EXPECT_EQ(e.programm, fall.pfad("bin\\Werkzeug.exe"));
    EXPECT_EQ(e.ordner, fall.pfad("work"));
    EXPECT_FALSE(e.versteckt());
    // Wine fills these from its registry for every process unless the parent passes them.
    EXPECT_EQ(e.umgebung.at("LOCALAPPDATA"), fall.pfad("local"));
    EXPECT_EQ(e.umgebung.at("APPDATA"), fall.pfad("roaming"));
    EXPECT_EQ(e.umgebung.at("ProgramFiles"), fall.pfad("programs"));
    EXPECT_EQ(e.umgebung.at("ProgramFiles(x86)"), fall.pfad("programs86"));
    EXPECT_EQ(e.umgebung.at("PATH").rfind(fall.pfad("bin") + ";", 0), 0u) << e.umgebung.at("PATH");
}

TEST(Waechter, SchliesstBoxUndZeichnetSieAuf) {
    Fall fall;
    const std::string programm = fall.standInAblegen("sprecher.exe");
    fall.schreiben("bin\\sprecher.meldung", "Zeile 1\nZeile 2 äöü");
    const Lauf lauf = fall.ausfuehren(programm, "sprecher.exe");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    ASSERT_EQ(lauf.ereignisse.size(), 2u) << lauf.bericht();
    EXPECT_EQ(lauf.ereignisse[0].art, Ereignis::Art::start);
    const Ereignis& box = lauf.ereignisse[1];
    ASSERT_EQ(box.art, Ereignis::Art::box);
    EXPECT_EQ(box.titel, "Aufnehmer");
    EXPECT_EQ(box.text, "Zeile 1\nZeile 2 äöü");
    EXPECT_TRUE(box.symbol);
    EXPECT_TRUE(box.infoSymbol);
    EXPECT_EQ(box.knoepfe, std::vector<int>{1});
}

TEST(Fall, LegtLauncherMitAnhangAb) {
    Fall fall;
    const std::string pfad = fall.launcherAblegen(kDownload, endBlock(R"({"url":"u"})"));
    EXPECT_EQ(pfad, fall.pfad("Downloads\\Quendrel.exe"));
    const auto bild = fall.lesen(pfad);
    ASSERT_TRUE(bild);
    EXPECT_EQ(bild->substr(0, 2), "MZ");
    const std::string block = "\n#QAVR-ZIEL#{\"url\":\"u\"}#QAVR-ENDE#\n";
    ASSERT_GT(bild->size(), block.size());
    EXPECT_EQ(bild->substr(bild->size() - block.size()), block);
    EXPECT_EQ(fall.dateienUnter("local"), std::vector<std::string>{});
}

}  // namespace
}  // namespace quendrel::e2e
