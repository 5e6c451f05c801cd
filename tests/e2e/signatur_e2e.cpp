// A launcher built with the service's keys, end to end: a block the service signed opens and
// installs; the same download re-stamped with another address and pin, with the genuine sig kept
// or with none, shows the warning box alone and installs and opens nothing. The keyed launcher,
// its two keys and the signed blocks are made by the windows-keyed-build test (OpenSSL, at test
// time), which CTest runs first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dateien.h"
#include "harness.h"
#include "nur_box.h"
#include "pfade.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kWarnText =
    "Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt. Quendrel "
    "öffnet sie deshalb nicht.\n\nLade Quendrel bitte noch einmal von der Seite deines Servers "
    "herunter.";
constexpr std::string_view kEingerichtetAnfang = "Quendrel wurde eingerichtet.";

std::string block(const std::string& name) {
    auto bytes =
        stuetze::dateiLesen(stuetze::windowsPfad(QUENDREL_SIGNIERTE_BLOECKE) + "\\" + name);
    if (!bytes) throw std::runtime_error(bytes.fehler());
    return *bytes;
}

Lauf starten(Fall& fall, const std::string& blockName) {
    fall.launcherAblegen(kDownload, block(blockName),
                         stuetze::windowsPfad(QUENDREL_GESCHLUESSELT_EXE));
    return fall.launcherStarten();
}

TEST(Signatur, SigniertOeffnetMitJedemSchluessel) {
    for (const char* name : {"signiert", "zweiter"}) {
        SCOPED_TRACE(name);
        Fall fall;
        const Lauf lauf = starten(fall, name);

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        for (const Ereignis& box : lauf.boxen()) {
            EXPECT_EQ(box.text.rfind(kEingerichtetAnfang, 0), 0u) << lauf.bericht();
            EXPECT_FALSE(box.warnSymbol) << box.roh;
        }
        const auto rundll32 = lauf.starts("rundll32.exe");
        ASSERT_EQ(rundll32.size(), 1u) << lauf.bericht();
        EXPECT_EQ(rundll32[0].argumente,
                  (std::vector<std::string>{"url.dll,FileProtocolHandler",
                                            "https://chat.example:8443/app"}));
        EXPECT_FALSE(fall.dateienUnter("local").empty()) << "not installed";
    }
}

TEST(Signatur, UmgestempeltZeigtNurDieWarnung) {
    for (const char* name : {"umgestempelt", "ohne"}) {
        SCOPED_TRACE(name);
        Fall fall;
        const Lauf lauf = starten(fall, name);

        nurDieseBox(fall, lauf, kWarnText, BoxSymbol::warnung);
    }
}

}  // namespace
}  // namespace quendrel::e2e
