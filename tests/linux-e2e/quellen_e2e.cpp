// The target sources end to end: the real launcher finds its address in the tail block or in the
// server.json beside its own file, as the kernel names that file, and hands the app address on;
// without an address it says so on standard error and does nothing else.
//
// xdg-settings answers nothing and no browser is on PATH, so an address always ends with
// xdg-open. Started from the downloads folder the launcher also installs itself; that has its own
// tests, here it only has to stay out of the way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fall.h"
#include "../shared/quelldaten.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kKeineAdresse =
    "Diese Datei enthält keine Serveradresse.\n\n"
    "Bitte die App erneut von der Quendrel-Seite herunterladen.";

struct Quelle {
    std::string name{};
    std::string exe = std::string(kDownload);                    // where the launcher lies
    std::string anhang{};                                        // appended to it
    std::vector<std::pair<std::string, std::string>> dateien{};  // further files of the case
    std::string url{};                                           // expected; "" for none
    std::string link{};  // started through a symbolic link at this path, when given
};

void PrintTo(const Quelle& q, std::ostream* aus) { *aus << q.name; }

Lauf starten(Fall& fall, const Quelle& q) {
    fall.launcherAblegen(q.exe, q.anhang);
    for (const auto& [pfad, inhalt] : q.dateien) fall.schreiben(pfad, inhalt);
    if (!q.link.empty()) {
        std::filesystem::create_directories(std::filesystem::path(fall.pfad(q.link)).parent_path());
        std::filesystem::create_symlink(fall.pfad(q.exe), fall.pfad(q.link));
        fall.launcherWaehlen(q.link);
    }
    return fall.starten();
}

// The hand-off: xdg-open with the app address alone, detached, and nothing after it.
void gehtAnXdgOpen(const Fall& fall, const Lauf& lauf, const std::string& url) {
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0) << lauf.bericht();
    const auto oeffnen = lauf.starts("xdg-open");
    ASSERT_EQ(oeffnen.size(), 1u) << lauf.bericht();
    const Ereignis& e = oeffnen[0];
    EXPECT_EQ(e.argumente, std::vector<std::string>{url + "/app"}) << e.roh;
    EXPECT_EQ(e.programm, fall.pfad("bin/xdg-open"));
    EXPECT_TRUE(e.abgeloest()) << e.roh;
    EXPECT_EQ(e.ordner, fall.pfad("work"));
    EXPECT_EQ(lauf.starts().back().roh, e.roh) << lauf.bericht();
}

// ---- an address is found -------------------------------------------------------------------

class MitAdresse : public ::testing::TestWithParam<Quelle> {};

TEST_P(MitAdresse, GehtAnXdgOpen) {
    const Quelle& q = GetParam();
    Fall fall;
    const Lauf lauf = starten(fall, q);
    gehtAnXdgOpen(fall, lauf, q.url);
}

const std::string kUrl = "https://q.example";
const std::string kAndere = "https://server-json.example";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Quellen, MitAdresse,
    ::testing::Values(
        Quelle{"Endblock", std::string(kDownload), endBlock(urlJson(kUrl)), {}, kUrl},
        Quelle{"EndblockVorServerJson", std::string(kDownload), endBlock(urlJson(kUrl)),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kUrl},
        Quelle{"ServerJsonDaneben", std::string(kDownload), "",
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"AdresseMitLeerzeichen", std::string(kDownload),
               endBlock(urlJson("https://q.example/mit leer zeichen")), {},
               "https://q.example/mit leer zeichen"},
        Quelle{"OrdnerMitLeerzeichenUndUmlaut", "home/Downloads/Jörg Müller ☃/quendrel",
               endBlock(urlJson(kUrl)), {}, kUrl},
        // Damaged tail blocks pass on to the server.json.
        Quelle{"EndblockKeinJson", std::string(kDownload), endBlock("{url: q.example}"),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"EndblockHinterMuell", std::string(kDownload), endBlock(urlJson(kUrl)) + muell(5000),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"SpaetererEndblockKaputt", std::string(kDownload),
               endBlock(urlJson(kUrl)) + endBlock(R"({"url":"")"),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        // Only web addresses leave the launcher: xdg-open would run what file: names.
        Quelle{"FileImEndblock", std::string(kDownload),
               endBlock(urlJson("file:///usr/bin/xcalc#")),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"JavascriptImEndblock", std::string(kDownload),
               endBlock(urlJson("javascript:alert(1)//")),
               {{"home/Downloads/server.json", urlJson(kAndere)}}, kAndere},
        // The rejected block's URL stays set; an empty server.json is then enough.
        Quelle{"PinFalschUrlBleibt", std::string(kDownload),
               endBlock(R"({"url":"https://q.example","pin":1})"),
               {{"home/Downloads/server.json", "{}"}}, kUrl},
        // The kernel names the file behind the link: its folder holds the server.json.
        Quelle{"UeberLinkServerJsonBeimZiel", "opt/quendrel/quendrel", "",
               {{"opt/quendrel/server.json", urlJson(kAndere)}}, kAndere, "home/bin/quendrel"},
        Quelle{"UeberLinkEndblockDesZiels", "opt/quendrel/quendrel", endBlock(urlJson(kUrl)),
               {{"home/bin/server.json", urlJson(kAndere)}}, kUrl, "home/bin/quendrel"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// The download service's own tool writes the block the launcher reads.
TEST(Quellen, VonQuendrelStampGestempelt) {
    Fall fall;
    fall.launcherStempeln(kDownload, "https://stamp.example:8443/pfad",
                          "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    const Lauf lauf = fall.starten();
    gehtAnXdgOpen(fall, lauf, "https://stamp.example:8443/pfad");
}

// ---- no address anywhere -------------------------------------------------------------------

class OhneAdresse : public ::testing::TestWithParam<Quelle> {};

TEST_P(OhneAdresse, SagtEsAufStandardFehler) {
    const Quelle& q = GetParam();
    Fall fall;
    const Lauf lauf = starten(fall, q);

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler, std::string(kKeineAdresse) + "\n");
    EXPECT_EQ(lauf.ausgabe, "");
    // Nothing else: no query, no installation, no hand-off.
    EXPECT_TRUE(lauf.ereignisse.empty()) << lauf.bericht();
    EXPECT_EQ(fall.dateienUnter("data"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("config"), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Quellen, OhneAdresse,
    ::testing::Values(
        Quelle{.name = "Nichts"},
        // The current folder is work/, and a Resources folder is no place on Linux.
        Quelle{.name = "NurImAktuellenOrdnerUndInResources",
               .dateien = {{"work/server.json", urlJson(kAndere)},
                           {"home/Resources/server.json", urlJson(kAndere)}}},
        Quelle{.name = "EndblockLeereUrl", .anhang = endBlock(R"({"pin":"p","url":""})")},
        Quelle{.name = "EndblockArray", .anhang = endBlock(R"(["https://q.example"])")},
        Quelle{.name = "NurStartmarke", .anhang = "\n#QAVR-ZIEL#" + urlJson(kUrl)},
        Quelle{.name = "RiesigerMuell", .anhang = muell(1 << 20)},
        Quelle{.name = "ServerJsonMitBom",
               .dateien = {{"home/Downloads/server.json", "\xEF\xBB\xBF" + urlJson(kAndere)}}},
        Quelle{.name = "ServerJsonUeberEinMiB",
               .dateien = {{"home/Downloads/server.json",
                            urlJson(kAndere) + std::string(2 << 20, ' ')}}},
        Quelle{.name = "ServerJsonIstOrdner",
               .dateien = {{"home/Downloads/server.json/server.json", urlJson(kAndere)}}},
        Quelle{.name = "FileImEndblock", .anhang = endBlock(urlJson("file:///usr/bin/xcalc#"))},
        Quelle{.name = "JavascriptImEndblock", .anhang = endBlock(urlJson("javascript:alert(1)//"))},
        // The rejected address stays in the record and fails the next source too.
        Quelle{.name = "FileImEndblockDanachLeeresServerJson",
               .anhang = endBlock(urlJson("file:///usr/bin/xcalc#")),
               .dateien = {{"home/Downloads/server.json", "{}"}}},
        // The link's folder is not the program's.
        Quelle{.name = "UeberLinkServerJsonNurBeimLink", .exe = "opt/quendrel/quendrel",
               .dateien = {{"home/bin/server.json", urlJson(kAndere)}},
               .link = "home/bin/quendrel"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace quendrel::e2e

namespace quendrel::e2e {
namespace {

// A FIFO where server.json belongs is no file to read: opening it the usual way would wait for
// a writer for ever. The run's own time limit is the guard.
TEST(Quellen, FifoAlsServerJsonHaeltNichtAuf) {
    Fall fall;
    fall.launcherAblegen();
    ASSERT_EQ(mkfifo(fall.pfad("home/Downloads/server.json").c_str(), 0600), 0);
    const Lauf lauf = fall.starten(std::chrono::seconds(10));
    ASSERT_TRUE(lauf.beendet) << "hangs on the FIFO: " << lauf.bericht();
    EXPECT_EQ(lauf.fehler, std::string(kKeineAdresse) + "\n");
}

// The file is read once, as the kernel runs it: replaced by another download or deleted while
// the launcher starts, it still opens its own server and installs itself, never the other.
TEST(Quellen, ErsetztOderGeloeschtBeimStartZaehltDieLaufendeDatei) {
    for (const bool ersetzt : {true, false}) {
        SCOPED_TRACE(ersetzt ? "replaced by another download" : "deleted");
        Fall fall;
        const std::string eigen = fall.launcherAblegen(kDownload, endBlock(urlJson(kUrl)));
        const auto bytes = fall.lesen(kDownload);
        fall.launcherAblegen("home/Downloads/andere", endBlock(urlJson(kAndere)));
        fall.launcherWaehlen(kDownload);
        fall.nachDemLaden([&] {
            if (ersetzt) {
                std::filesystem::rename(fall.pfad("home/Downloads/andere"), eigen);
            } else {
                std::filesystem::remove(eigen);
            }
        });
        const Lauf lauf = fall.starten();

        gehtAnXdgOpen(fall, lauf, kUrl);
        EXPECT_TRUE(fall.lesen("data/quendrel/quendrel") == bytes) << "the running file's copy";
        EXPECT_FALSE(fall.gibtEs("data/quendrel/server.json"));
        EXPECT_EQ(lauf.fehler.find("keine Serveradresse"), std::string::npos) << lauf.fehler;
        EXPECT_EQ(lauf.fehler.rfind("Quendrel wurde eingerichtet.", 0), 0u) << lauf.fehler;
    }
}

}  // namespace
}  // namespace quendrel::e2e
