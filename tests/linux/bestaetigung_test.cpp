// A keyed Linux launcher: only a record the service signed opens; any other web address gets the
// warning dialog and nothing else. Keys and signatures are made by OpenSSL for this run.
#include <gtest/gtest.h>

#include "fake_linux_system.h"
#include "linux_stufen.h"
#include "signierer.h"
#include "texte.h"

namespace quendrel {
namespace {

using test::FakeLinuxSystem;
using test::SignaturFall;

// Program and server.json lie side by side both in the download folder and in the installed
// folder, so a test tells the two copies of the same file name apart by path alone.
const std::string kGeladen = "/home/ana/Downloads/quendrel";
const std::string kNeben = "/home/ana/Downloads/server.json";
const std::string kKopie = "/home/ana/.local/share/quendrel/quendrel";
const std::string kMitgegeben = "/home/ana/.local/share/quendrel/server.json";

// Lays out the machine before linuxMain runs. The block inside the program file and the
// server.json beside it are independent optionals, so a case may have either, both or neither.
void aufbauen(FakeLinuxSystem& system, const SignaturFall& fall) {
    system.setzeUmgebung("HOME", "/home/ana");
    system.setzeUmgebung("PATH", "/usr/bin");
    system.setzeUmgebung("DISPLAY", ":0");
    for (const char* p : {"/usr/bin/zenity", "/usr/bin/xdg-open"}) system.programm(p);
    // The literal is split after the hex escape because such an escape takes every hex digit that
    // follows, and the E of ELF is one.
    system.datei(kGeladen, fall.block ? "\x7f"
                                        "ELF\n#QAVR-ZIEL#" +
                                            *fall.block + "#QAVR-ENDE#\n"
                                      : "\x7f"
                                        "ELF ohne Block");
    if (fall.serverJson) system.datei(kNeben, *fall.serverJson);
}

// The one dialog, and nothing written or started besides.
void nurDerDialog(const FakeLinuxSystem& system, const char* art, const std::string& text) {
    // The fatal check comes first because the lines below read element 0.
    ASSERT_EQ(system.starts.size(), 1u);
    EXPECT_EQ(system.starts[0].programm, "/usr/bin/zenity");
    EXPECT_EQ(system.starts[0].argumente,
              (std::vector<std::string>{art, "--no-markup", "--title=Quendrel", "--text=" + text}));
    for (const std::string& zeile : system.protokoll) {
        // rfind with position 0 matches only at the start of a line. The verb must come first, so
        // a path that merely contains one of these words does not fail the test.
        for (const char* wirkung : {"anlegen ", "ordner ", "ersetzen ", "loeschen "})
            EXPECT_NE(zeile.rfind(wirkung, 0), 0u) << zeile;
    }
}

void oeffnet(const FakeLinuxSystem& system, const std::string& url) {
    ASSERT_FALSE(system.starts.empty());
    // Only the last start must be the browser, since earlier dialogs are allowed. The loop below
    // lets those be information only, so a warning followed by an opened address fails.
    EXPECT_EQ(system.starts.back().programm, "xdg-open");
    EXPECT_EQ(system.starts.back().argumente, std::vector<std::string>{url + "/app"});
    for (const Start& start : system.starts) {
        if (start.programm == "/usr/bin/zenity") {
            EXPECT_EQ(start.argumente.at(0), "--info");
        }
    }
}

TEST(Bestaetigung, NurWasDerDienstSigniertHatOeffnet) {
    // Both keys are in the accepted list and are made once, so all cases share them.
    const test::TestSchluessel erster, zweiter;
    const DienstSchluesselListe schluessel{erster.punkt(), zweiter.punkt()};
    for (const SignaturFall& fall : test::signaturFaelle(erster, zweiter)) {
        SCOPED_TRACE(fall.name);
        FakeLinuxSystem system;
        aufbauen(system, fall);

        linuxMain(system, schluessel);

        switch (fall.ausgang) {
            case SignaturFall::Ausgang::warnung:
                nurDerDialog(system, "--warning", kNichtBestaetigt);
                break;
            case SignaturFall::Ausgang::keineAdresse:
                nurDerDialog(system, "--info", kKeineAdresse);
                break;
            case SignaturFall::Ausgang::oeffnet:
                oeffnet(system, fall.url);
                // The neighbouring file may be read only when the record comes from it, and only
                // then may a copy stand in the installed folder. A case that opens from the block
                // must leave server.json unread.
                EXPECT_EQ(test::gelesen(system, kNeben), fall.ausServerJson);
                EXPECT_EQ(system.finden(kMitgegeben) != nullptr, fall.ausServerJson);
                // The installed copy, the download's server.json gone, opens the same record.
                system.dateiLoeschen(kNeben);
                // The second run takes the same fake system on as the first run left it. Clearing
                // the starts matters: without it, the first run's xdg-open would satisfy the check
                // even if the installed copy opened nothing.
                system.eigenerPfadWert = kKopie;
                system.starts.clear();
                linuxMain(system, schluessel);
                oeffnet(system, fall.url);
                break;
        }
    }
}

}  // namespace
}  // namespace quendrel
