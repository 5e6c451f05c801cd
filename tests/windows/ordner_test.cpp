// The scratch folders of the tests and the bench: made fresh, and removed without reaching
// through a link into what it points to.
#include <gtest/gtest.h>

#include "ordner.h"
#include "testumfeld.h"

namespace quendrel::test {
namespace {

using OrdnerTest = MitOrdner;

void ordnerAnlegen(const std::string& pfad) {
    ASSERT_TRUE(CreateDirectoryW(w(pfad).c_str(), nullptr)) << pfad;
}

TEST_F(OrdnerTest, FrischerOrdnerIstLeerAuchNachSchreibgeschuetztemInhalt) {
    ordnerAnlegen(in("fall"));
    ordnerAnlegen(in("fall\\unter"));
    dateiAnlegen(in("fall\\unter\\fest.txt"), "alt");
    ASSERT_TRUE(
        SetFileAttributesW(w(in("fall\\unter\\fest.txt")).c_str(), FILE_ATTRIBUTE_READONLY));

    auto angelegt = stuetze::frischerOrdner(in("fall"));

    ASSERT_TRUE(angelegt) << angelegt.fehler();
    EXPECT_TRUE(system_.pfadPruefen(in("fall")).istOrdner);
    EXPECT_FALSE(gibtEs(in("fall\\unter")));
}

TEST_F(OrdnerTest, FrischerOrdnerOhneElternordnerNenntDenPfad) {
    auto angelegt = stuetze::frischerOrdner(in("fehlt\\fall"));
    ASSERT_FALSE(angelegt);
    EXPECT_NE(angelegt.fehler().find(in("fehlt\\fall")), std::string::npos) << angelegt.fehler();
}

TEST_F(OrdnerTest, BaumLoeschenFolgtKeinemLinkInEinenOrdner) {
    if (!unterWine()) GTEST_SKIP() << "Unix links exist only under Wine";
    ordnerAnlegen(in("ziel"));
    dateiAnlegen(in("ziel\\datei.txt"), "bleibt");
    ordnerAnlegen(in("baum"));
    ordnerAnlegen(in("baum\\unter"));
    dateiAnlegen(in("baum\\unter\\weg.txt"));
    ASSERT_TRUE(unixLinkAnlegen(in("ziel"), in("baum\\link"), true));

    stuetze::baumLoeschen(in("baum"));

    const auto bleibt = stuetze::dateiLesen(in("ziel\\datei.txt"));
    EXPECT_TRUE(bleibt && *bleibt == "bleibt") << (bleibt ? *bleibt : bleibt.fehler());
    EXPECT_FALSE(gibtEs(in("baum\\unter")));
    // Wine cannot remove a Unix link to a folder; the Linux side can.
    unixLinkEntfernen(in("baum\\link"));
}

}  // namespace
}  // namespace quendrel::test
