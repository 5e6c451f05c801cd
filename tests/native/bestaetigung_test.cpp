// A keyed Windows launcher: only a record the service signed opens; any other web address gets
// the warning box and nothing else. Keys and signatures are made by OpenSSL for this run.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "signierer.h"
#include "texte.h"
#include "windows_stufen.h"

namespace quendrel {
namespace {

using test::FakeSystem;
using test::SignaturFall;
using test::TestSchluessel;

constexpr const char* kExe = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
constexpr const char* kNeben = "C:\\Users\\ana\\Downloads\\server.json";
constexpr const char* kLokal = "C:\\Users\\ana\\AppData\\Local";
constexpr const char* kKopie = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe";
constexpr const char* kMitgegeben = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\server.json";

constexpr const char* kWarnText =
    "Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt. Quendrel "
    "öffnet sie deshalb nicht.\n\nLade Quendrel bitte noch einmal von der Seite deines Servers "
    "herunter.";

std::string mitBlock(const std::string& json) { return "MZ\n#QAVR-ZIEL#" + json + "#QAVR-ENDE#\n"; }

void aufbauen(FakeSystem& system, const SignaturFall& fall) {
    system.modulPfad = kExe;
    system.datei(kExe, fall.block ? mitBlock(*fall.block) : "MZ kein Block");
    if (fall.serverJson) system.datei(kNeben, *fall.serverJson);
    system.setzeUmgebung("LOCALAPPDATA", kLokal);
    system.setzeUmgebung("APPDATA", "C:\\Users\\ana\\AppData\\Roaming");
    system.shellOrdnerAnlegen();
}

// Nothing but the one box: no file, folder or link made, no program started.
void nurDieBox(const FakeSystem& system, const std::string& text, unsigned stil) {
    ASSERT_EQ(system.meldungen.size(), 1u);
    EXPECT_EQ(system.meldungen[0].text, text);
    EXPECT_EQ(system.meldungen[0].titel, "Quendrel");
    EXPECT_EQ(system.meldungen[0].stil, stil);
    EXPECT_TRUE(system.starts.empty());
    for (const char* art : {"anlegen", "neu", "ordner", "ersetzen", "verknuepfung"})
        EXPECT_TRUE(system.nur(art).empty()) << art;
    EXPECT_EQ(system.protokoll.back(), system.nur("meldung").back()) << "nothing after the box";
}

void oeffnet(const FakeSystem& system, const std::string& url) {
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().programm, "rundll32");
    EXPECT_EQ(system.starts.back().argumente.back(), url + "/app");
    for (const auto& m : system.meldungen) EXPECT_EQ(m.stil, 0x40u) << m.text;
}

TEST(Bestaetigung, NurWasDerDienstSigniertHatOeffnet) {
    const TestSchluessel erster, zweiter;
    const DienstSchluesselListe schluessel{erster.punkt(), zweiter.punkt()};
    for (const SignaturFall& fall : test::signaturFaelle(erster, zweiter)) {
        SCOPED_TRACE(fall.name);
        FakeSystem system;
        aufbauen(system, fall);

        windowsMain(system, schluessel);

        switch (fall.ausgang) {
            case SignaturFall::Ausgang::warnung: nurDieBox(system, kWarnText, 0x30); break;
            case SignaturFall::Ausgang::keineAdresse: nurDieBox(system, kKeineAdresse, 0x40); break;
            case SignaturFall::Ausgang::oeffnet: {
                oeffnet(system, fall.url);
                // A tail block that counts is used alone; the copy carries it.
                EXPECT_EQ(test::gelesen(system, kNeben), fall.ausServerJson);
                EXPECT_EQ(system.inhalt(kMitgegeben).has_value(), fall.ausServerJson);
                // The installed copy, the download's server.json gone, opens the same record.
                system.dateiLoeschen(kNeben);
                system.modulPfad = kKopie;
                system.starts.clear();
                system.meldungen.clear();
                windowsMain(system, schluessel);
                oeffnet(system, fall.url);
                EXPECT_TRUE(system.meldungen.empty());
                break;
            }
        }
    }
}

// The record a signed server.json gave is written beside the copy with its signature, in the
// order the service writes a tail block's keys.
TEST(Bestaetigung, DieMitgegebeneServerJsonTraegtDieSignatur) {
    const TestSchluessel erster, zweiter;
    const std::string sig = erster.signieren(test::kSignierteUrl, test::kSigniertePin);
    FakeSystem system;
    aufbauen(system, {"signed server.json", {}, {}, SignaturFall::Ausgang::oeffnet});
    system.datei(kNeben, std::string(R"({"url":")") + test::kSignierteUrl + R"(","sig":")" + sig +
                             R"(","pin":")" + test::kSigniertePin + R"("})");

    windowsMain(system, {erster.punkt()});

    EXPECT_EQ(system.inhalt(kMitgegeben), std::string(R"({"pin":")") + test::kSigniertePin +
                                              R"(","sig":")" + sig + R"(","url":")" +
                                              test::kSignierteUrl + R"("})");
}

// Without keys, as every launcher built before them: `sig` is read and ignored, nothing is checked.
TEST(Bestaetigung, OhneSchluesselZaehltDieSignaturNicht) {
    for (const std::string& sig :
         {std::string(), std::string("kaputt"), std::string(86, 'A') + "=="}) {
        SCOPED_TRACE(sig);
        FakeSystem system;
        aufbauen(system, {"unkeyed",
                          R"({"sig":")" + sig + R"(","url":"https://q.example"})",
                          {},
                          SignaturFall::Ausgang::oeffnet});

        windowsMain(system, {});

        oeffnet(system, "https://q.example");
        EXPECT_TRUE(system.nur("signatur").empty());
    }
}

}  // namespace
}  // namespace quendrel
