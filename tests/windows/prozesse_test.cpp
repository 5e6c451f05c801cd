// The support library's process start: the child's command line and current folder, and a start
// that fails.
#include <gtest/gtest.h>

#include "testumfeld.h"

namespace quendrel::test {
namespace {

using ProzessTest = MitOrdner;

TEST_F(ProzessTest, KindLaeuftImGegebenenOrdnerUndWirdAbgewartet) {
    // The child creates the file relative to its current folder, after a while. This process's
    // own current folder is another one, so that a child that kept it leaves the file there.
    for (const char* ordner : {"eigener", "fuers-kind"})
        ASSERT_TRUE(CreateDirectoryW(w(in(ordner)).c_str(), nullptr));
    AktuellerOrdner hier(in("eigener"));
    auto prozess = stuetze::prozessStarten({.programm = kindPfad(),
                                            .befehlszeile = "kind warte 300 da.txt",
                                            .ordner = in("fuers-kind")});
    ASSERT_TRUE(prozess) << prozess.fehler();
    EXPECT_NE(prozess->kennung, 0u);
    EXPECT_FALSE(stuetze::endeAbwarten(prozess->prozess, std::chrono::milliseconds(0)));
    EXPECT_TRUE(stuetze::endeAbwarten(prozess->prozess, std::chrono::seconds(10)));
    EXPECT_TRUE(gibtEs(in("fuers-kind\\da.txt")));
    EXPECT_FALSE(gibtEs(in("eigener\\da.txt")));
}

TEST_F(ProzessTest, FehlschlagNenntProgrammUndGrund) {
    auto prozess = stuetze::prozessStarten({.programm = in("fehlt.exe"), .befehlszeile = "fehlt"});
    ASSERT_FALSE(prozess);
    EXPECT_EQ(prozess.fehler().rfind(in("fehlt.exe") + ": ", 0), 0u) << prozess.fehler();
    EXPECT_NE(prozess.fehler().find("(Fehler 2)"), std::string::npos) << prozess.fehler();
}

}  // namespace
}  // namespace quendrel::test
