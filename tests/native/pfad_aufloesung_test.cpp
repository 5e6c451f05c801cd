// The own path: links resolved element by element, spelling as stored, and where the walk stops.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "pfad_aufloesung.h"

namespace quendrel {
namespace {

using test::FakeSystem;

class EndgueltigerPfad : public ::testing::Test {
protected:
    std::string aufgeloest(const std::string& pfad) {
        auto e = endgueltigerPfad(sys, pfad);
        EXPECT_TRUE(e.ok()) << pfad << ": " << (e.ok() ? "" : e.fehler());
        return e.ok() ? *e : "";
    }
    void scheitert(const std::string& pfad) {
        auto e = endgueltigerPfad(sys, pfad);
        EXPECT_FALSE(e.ok()) << pfad << " -> " << (e.ok() ? *e : "");
    }
    // A chain C:\kette\l0 -> l1 -> ... -> l<n-1> -> the file C:\kette\l<n>: n links.
    void kette(int n) {
        for (int i = 0; i < n; ++i)
            sys.verknuepfung("C:\\kette\\l" + std::to_string(i), "l" + std::to_string(i + 1));
        sys.datei("C:\\kette\\l" + std::to_string(n));
    }

    FakeSystem sys;
};

TEST_F(EndgueltigerPfad, SchreibweiseWieGespeichertUndLaufwerkGross) {
    sys.datei("C:\\Users\\Ana\\Downloads\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("c:\\users\\ana\\downloads\\QUENDREL.EXE"),
              "C:\\Users\\Ana\\Downloads\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("c:/users//ana/./tmp/../downloads/quendrel.exe"),
              "C:\\Users\\Ana\\Downloads\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("c:\\"), "C:\\");
}

TEST_F(EndgueltigerPfad, KurzeNamenWerdenLang) {
    sys.datei("C:\\Program Files\\Quendrel App\\Quendrel.exe");
    sys.alias("C:\\PROGRA~1", "C:\\Program Files");
    sys.alias("C:\\Program Files\\QUENDR~1", "C:\\Program Files\\Quendrel App");
    EXPECT_EQ(aufgeloest("C:\\PROGRA~1\\QUENDR~1\\Quendrel.exe"),
              "C:\\Program Files\\Quendrel App\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, VerknuepfungAufDatei) {
    sys.datei("D:\\Apps\\Quendrel.exe");
    sys.verknuepfung("C:\\Users\\ana\\Desktop\\Q.exe", "d:\\apps\\quendrel.exe");
    EXPECT_EQ(aufgeloest("C:\\Users\\ana\\Desktop\\Q.exe"), "D:\\Apps\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, VerknuepfungAufOrdnerMitDemRestDahinter) {
    sys.datei("D:\\Echt\\Apps\\Q\\Quendrel.exe");
    sys.verknuepfung("C:\\Users\\ana\\Apps", "D:\\Echt\\Apps");
    EXPECT_EQ(aufgeloest("C:\\Users\\ana\\Apps\\q\\quendrel.exe"),
              "D:\\Echt\\Apps\\Q\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, RelativeZieleVomOrdnerDesLinksAus) {
    sys.datei("C:\\a\\echt\\Quendrel.exe");
    sys.datei("C:\\oben.exe");
    sys.verknuepfung("C:\\a\\b\\zuEcht", "..\\echt");
    sys.verknuepfung("C:\\a\\b\\datei.exe",
                     "zuEcht\\Quendrel.exe");  // the target runs through a link itself
    sys.verknuepfung("C:\\a\\b\\hoch", "..\\..\\..\\..\\oben.exe");  // ".." stops at the root
    sys.verknuepfung("C:\\a\\b\\wurzel", "\\a\\echt");  // from the root of the link's volume
    EXPECT_EQ(aufgeloest("C:\\a\\b\\zuEcht\\Quendrel.exe"), "C:\\a\\echt\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("C:\\a\\b\\datei.exe"), "C:\\a\\echt\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("C:\\a\\b\\hoch"), "C:\\oben.exe");
    EXPECT_EQ(aufgeloest("C:\\a\\b\\wurzel\\Quendrel.exe"), "C:\\a\\echt\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, ZieleInGeraeteschreibweise) {
    sys.datei("C:\\Apps\\Quendrel.exe");
    sys.datei("\\\\nas\\daten\\Quendrel.exe");
    sys.verknuepfung("C:\\l\\nt", "\\??\\C:\\Apps");
    sys.verknuepfung("C:\\l\\lang", "\\\\?\\c:\\apps");
    sys.verknuepfung("C:\\l\\unc", "\\??\\UNC\\nas\\daten");
    EXPECT_EQ(aufgeloest("C:\\l\\nt\\Quendrel.exe"), "C:\\Apps\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("C:\\l\\lang\\Quendrel.exe"), "C:\\Apps\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("C:\\l\\unc\\Quendrel.exe"), "\\\\nas\\daten\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, KetteBisZu255Verknuepfungen) {
    kette(255);
    EXPECT_EQ(aufgeloest("C:\\kette\\l0"), "C:\\kette\\l255");
    EXPECT_EQ(aufgeloest("C:\\kette\\l1"), "C:\\kette\\l255");
}

TEST_F(EndgueltigerPfad, Die256steVerknuepfungScheitert) {
    kette(256);
    scheitert("C:\\kette\\l0");
    EXPECT_EQ(aufgeloest("C:\\kette\\l1"), "C:\\kette\\l256");
}

TEST_F(EndgueltigerPfad, SchleifeScheitert) {
    sys.verknuepfung("C:\\s\\a", "b");
    sys.verknuepfung("C:\\s\\b", "C:\\s\\a");
    sys.verknuepfung("C:\\s\\selbst", ".\\selbst");
    scheitert("C:\\s\\a");
    scheitert("C:\\s\\selbst\\x.exe");
}

TEST_F(EndgueltigerPfad, AnalysepunktOderFehlendesElementScheitert) {
    sys.analysepunkt("C:\\Users\\ana\\Verbindung");
    sys.datei("C:\\Users\\ana\\Verbindung\\Quendrel.exe");
    sys.verknuepfung("C:\\Users\\ana\\zurVerbindung", "Verbindung");
    sys.verknuepfung("C:\\Users\\ana\\insLeere", "D:\\fehlt");
    scheitert("C:\\Users\\ana\\Verbindung\\Quendrel.exe");
    scheitert("C:\\Users\\ana\\Verbindung");
    scheitert("C:\\Users\\ana\\zurVerbindung\\Quendrel.exe");
    scheitert("C:\\Users\\ana\\fehlt\\Quendrel.exe");
    scheitert("C:\\Users\\ana\\insLeere");
    sys.verknuepfung("C:\\Users\\ana\\andererLaufwerksordner",
                     "D:fehlt");  // relative to D:'s current folder
    scheitert("C:\\Users\\ana\\andererLaufwerksordner");
}

TEST_F(EndgueltigerPfad, NurVollstaendigePfade) {
    sys.datei("C:\\Users\\ana\\Downloads\\Quendrel.exe");
    scheitert("");
    scheitert("Quendrel.exe");
    scheitert("C:Quendrel.exe");
    scheitert("\\Users\\ana\\Downloads\\Quendrel.exe");
}

TEST_F(EndgueltigerPfad, UncWurzelBleibtWieSieIst) {
    sys.datei("\\\\Server\\Freigabe\\Apps\\Quendrel.exe");
    EXPECT_EQ(aufgeloest("//SERVER/freigabe/apps/quendrel.exe"),
              "\\\\SERVER\\freigabe\\Apps\\Quendrel.exe");
}

TEST(EigenenPfadBestimmen, AufgeloestOderWieGemeldet) {
    FakeSystem sys;
    sys.datei("D:\\Echt\\Quendrel.exe");
    sys.verknuepfung("C:\\Users\\ana\\Downloads", "D:\\Echt");
    sys.modulPfad = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
    EXPECT_EQ(eigenenPfadBestimmen(sys), "D:\\Echt\\Quendrel.exe");

    sys.analysepunkt("C:\\J");
    sys.datei("C:\\J\\Quendrel.exe");
    sys.modulPfad = "c:\\j\\.\\Quendrel.exe";
    EXPECT_EQ(eigenenPfadBestimmen(sys), "c:\\j\\.\\Quendrel.exe");
}

}  // namespace
}  // namespace quendrel
