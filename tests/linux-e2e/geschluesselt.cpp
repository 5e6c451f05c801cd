// The Linux launcher built with the download service's key, end to end. The files come from
// tools/stamp/tests/geschluesselt_test.sh, which builds and stamps them and names their folder in
// QUENDREL_KEYED_FILES:
//   dienst      the keyed launcher stamped by the service (--sign-key)
//   ohne-sig    the same re-stamped with another address and pin and no signature, as an older
//               tool writes it
//   echte-sig   the same re-stamped with another address and pin, the genuine signature kept
//   heute       today's launcher without keys, with a signed block
// Stamped by the service the keyed launcher installs itself and opens its address; re-stamped it
// shows its warning through zenity and starts, installs and writes nothing else; the launcher
// without keys reads a signed block as any other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fall.h"

namespace quendrel::e2e {
namespace {

// The address the script stamps, written out in both.
const std::string kDienstUrl = "https://chat.example.org";
constexpr std::string_view kEingerichtetAnfang = "--text=Quendrel wurde eingerichtet.";
constexpr std::string_view kNichtBestaetigt =
    "--text=Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt.";

class Geschluesselt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("QUENDREL_KEYED_FILES"))
            GTEST_SKIP() << "QUENDREL_KEYED_FILES is not set: run geschluesselt_test.sh";
        fall.umgebungSetzen("DISPLAY", ":99");  // a display, so that zenity shows the messages
        fall.standIn("zenity");
    }
    // The file laid down as a download and started.
    Lauf starten(const char* name) {
        std::ifstream datei(std::string(std::getenv("QUENDREL_KEYED_FILES")) + "/" + name,
                            std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(datei), {}};
        EXPECT_GT(bytes.size(), 100000u) << name;
        fall.schreiben(kDownload, bytes, 0755);
        fall.launcherWaehlen(kDownload);
        return fall.starten();
    }
    // Installed and opened: the installed message, then the address goes to xdg-open.
    void oeffnet(const Lauf& lauf) {
        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        const auto zenity = lauf.starts("zenity");
        ASSERT_EQ(zenity.size(), 1u) << lauf.bericht();
        EXPECT_TRUE(zenity[0].argumente.back().starts_with(kEingerichtetAnfang)) << zenity[0].roh;
        const auto xdgOpen = lauf.starts("xdg-open");
        ASSERT_EQ(xdgOpen.size(), 1u) << lauf.bericht();
        EXPECT_EQ(xdgOpen[0].argumente, std::vector<std::string>{kDienstUrl + "/app"});
        EXPECT_TRUE(fall.gibtEs("data/quendrel/quendrel"));
    }

    Fall fall;
};

TEST_F(Geschluesselt, VomDienstGestempeltOeffnet) { oeffnet(starten("dienst")); }

TEST_F(Geschluesselt, HeutigerLauncherLiestEinenSigniertenBlock) { oeffnet(starten("heute")); }

class Umgestempelt : public Geschluesselt, public ::testing::WithParamInterface<const char*> {};

// The warning and nothing else: no browser search, no installation, no hand-off.
TEST_P(Umgestempelt, WarntUndTutNichts) {
    const Lauf lauf = starten(GetParam());
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    EXPECT_EQ(starts[0].name, "zenity");
    ASSERT_EQ(starts[0].argumente.size(), 4u) << starts[0].roh;
    EXPECT_EQ(starts[0].argumente[0], "--warning");
    EXPECT_TRUE(starts[0].argumente[3].starts_with(kNichtBestaetigt)) << starts[0].roh;
    // Never the address the file names: whoever changed it chose it.
    EXPECT_EQ(starts[0].argumente[3].find("phish"), std::string::npos) << starts[0].roh;
    EXPECT_EQ(fall.dateienUnter("data"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("config"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("home"), std::vector<std::string>{"Downloads/quendrel"});
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Umgestempelt, ::testing::Values("ohne-sig", "echte-sig"),
                         [](const auto& info) {
                             return std::string(info.param) == "ohne-sig" ? "OhneSignatur"
                                                                          : "EchteSignatur";
                         });

}  // namespace
}  // namespace quendrel::e2e
