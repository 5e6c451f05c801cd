// A launcher built with the download service's key, code-signed and stamped, end to end under
// Wine. tools/stamp/tests/geschluesselt_test.sh builds, signs and stamps the files and names their
// folder in QUENDREL_KEYED_FILES:
//   dienst.exe       the keyed launcher, signed, stamped by the service (--sign-key)
//   ohne-sig.exe     the same re-stamped with another address and pin and no signature, as an
//                    older tool writes it
//   echte-sig.exe    the same re-stamped with another address and pin, the genuine signature kept
//   heute.exe        today's launcher without keys, signed, with a signed block
// Stamped by the service the keyed launcher installs itself and opens its address; re-stamped it
// shows its warning and starts, installs and writes nothing; the launcher without keys reads a
// signed block as any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dateien.h"
#include "harness.h"
#include "pfade.h"
#include "umgebung.h"

namespace quendrel::e2e {
namespace {

// The addresses the script stamps, written out in both.
const std::string kDienstUrl = "https://chat.example.org";
constexpr std::string_view kEingerichtetAnfang = "Quendrel wurde eingerichtet.";
constexpr std::string_view kNichtBestaetigt =
    "Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt.";

std::string eingabe(const std::string& name) {
    const auto ordner = stuetze::umgebungsWert("QUENDREL_KEYED_FILES");
    if (!ordner) return "";
    auto bytes = stuetze::dateiLesen(stuetze::windowsPfad(*ordner) + "\\" + name);
    return bytes ? *bytes : "";
}

class Geschluesselt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!stuetze::umgebungsWert("QUENDREL_KEYED_FILES"))
            GTEST_SKIP() << "QUENDREL_KEYED_FILES is not set: run geschluesselt_test.sh";
    }
    // The file laid down as a download and started.
    Lauf starten(Fall& fall, const char* name) {
        const std::string bytes = eingabe(name);
        EXPECT_GT(bytes.size(), 100000u) << name;
        fall.schreiben(kDownload, bytes);
        return fall.ausfuehren(fall.pfad(kDownload), "\"" + fall.pfad(kDownload) + "\"");
    }
};

// Installed and opened: the installed message, then the address goes to the URL handler.
void oeffnet(const Fall& fall, const Lauf& lauf) {
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    const auto boxen = lauf.boxen();
    ASSERT_EQ(boxen.size(), 1u) << lauf.bericht();
    EXPECT_TRUE(boxen[0].text.starts_with(kEingerichtetAnfang)) << boxen[0].roh;
    const auto rundll32 = lauf.starts("rundll32.exe");
    ASSERT_EQ(rundll32.size(), 1u) << lauf.bericht();
    EXPECT_EQ(rundll32[0].argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", kDienstUrl + "/app"}));
    EXPECT_TRUE(fall.gibtEs("local\\Quendrel\\Quendrel.exe"));
}

TEST_F(Geschluesselt, VomDienstGestempeltOeffnet) {
    Fall fall;
    oeffnet(fall, starten(fall, "dienst.exe"));
}

TEST_F(Geschluesselt, HeutigerLauncherLiestEinenSigniertenBlock) {
    Fall fall;
    oeffnet(fall, starten(fall, "heute.exe"));
}

class Umgestempelt : public Geschluesselt, public ::testing::WithParamInterface<const char*> {};

// One warning box, and nothing else: no registry query, no installation, no hand-off.
TEST_P(Umgestempelt, WarntUndTutNichts) {
    Fall fall;
    const Lauf lauf = starten(fall, GetParam());
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    ASSERT_EQ(lauf.ereignisse.size(), 1u) << lauf.bericht();
    const Ereignis& box = lauf.ereignisse[0];
    ASSERT_EQ(box.art, Ereignis::Art::box) << lauf.bericht();
    EXPECT_EQ(box.titel, "Quendrel");
    EXPECT_TRUE(box.text.starts_with(kNichtBestaetigt)) << box.roh;
    // Never the address the file names: whoever changed it chose it.
    EXPECT_EQ(box.text.find("phish"), std::string::npos) << box.roh;
    EXPECT_TRUE(box.warnSymbol) << box.roh;  // the warning's, not the information's
    EXPECT_FALSE(box.infoSymbol) << box.roh;
    EXPECT_EQ(fall.dateienUnter("local"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("roaming"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("desktop"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("startmenu"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Umgestempelt, ::testing::Values("ohne-sig.exe", "echte-sig.exe"),
                         [](const auto& info) {
                             return std::string(info.param) == "ohne-sig.exe" ? "OhneSignatur"
                                                                              : "EchteSignatur";
                         });

}  // namespace
}  // namespace quendrel::e2e
