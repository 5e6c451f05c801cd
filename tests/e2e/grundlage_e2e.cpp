// The launch sequence end to end: the real launcher finds its target in the tail block or a
// server.json and hands the app address to rundll32; without an address it says so and does
// nothing else. Malformed sources never crash it: each passes on to the next.
//
// reg prints nothing (kind unknown) and the search roots hold no browser, so the address always
// ends with rundll32. Started from a download, the launcher also installs itself; that stage has
// its own tests, here only its message is let through.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "nur_box.h"
#include "../shared/quelldaten.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kKeineAdresse =
    "Diese Datei enthält keine Serveradresse.\n\n"
    "Bitte die App erneut von der Quendrel-Seite herunterladen.";
constexpr std::string_view kEingerichtetAnfang = "Quendrel wurde eingerichtet.";

struct Quelle {
    std::string name{};
    std::string exe = std::string(kDownload);                    // where the launcher lies
    std::string anhang{};                                        // appended to it
    std::vector<std::pair<std::string, std::string>> dateien{};  // further files of the case
    std::string url{};                                           // expected; "" for none
};

void PrintTo(const Quelle& q, std::ostream* aus) { *aus << q.name; }

// A server.json that would be read if it were not too large: the record, then spaces up to 2 MiB.
std::string zweiMiBJson(const std::string& json) {
    return json + std::string((2 << 20) - json.size(), ' ');
}

Lauf starten(Fall& fall, const Quelle& q) {
    fall.launcherAblegen(q.exe, q.anhang);
    for (const auto& [pfad, inhalt] : q.dateien) fall.schreiben(pfad, inhalt);
    return fall.launcherStarten();
}

std::vector<Ereignis> boxenAusserEinrichtung(const Lauf& lauf) {
    std::vector<Ereignis> aus;
    for (const auto& box : lauf.boxen())
        if (box.text.rfind(kEingerichtetAnfang, 0) != 0) aus.push_back(box);
    return aus;
}

// ---- an address is found -------------------------------------------------------------------

class MitAdresse : public ::testing::TestWithParam<Quelle> {};

TEST_P(MitAdresse, GehtAnRundll32) {
    const Quelle& q = GetParam();
    Fall fall;
    const Lauf lauf = starten(fall, q);

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    EXPECT_TRUE(boxenAusserEinrichtung(lauf).empty()) << lauf.bericht();
    const auto rundll32 = lauf.starts("rundll32.exe");
    ASSERT_EQ(rundll32.size(), 1u) << lauf.bericht();
    const Ereignis& e = rundll32[0];
    EXPECT_EQ(e.argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", q.url + "/app"}))
        << e.befehlszeile;
    EXPECT_EQ(e.programm, fall.pfad("bin\\rundll32.exe"));
    EXPECT_FALSE(e.versteckt()) << e.roh;
    EXPECT_EQ(e.ordner, fall.pfad("work"));
    // The hand-off is the sequence's last step.
    EXPECT_EQ(lauf.ereignisse.back().roh, e.roh) << lauf.bericht();
}

const std::string kUrl = "https://q.example";
const std::string kAndere = "https://server-json.example";
const std::string kResources = "https://resources.example";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Quellen, MitAdresse,
    ::testing::Values(
        Quelle{"Endblock", std::string(kDownload), endBlock(urlJson(kUrl)), {}, kUrl},
        Quelle{"Endblock_vor_server_json", std::string(kDownload), endBlock(urlJson(kUrl)),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kUrl},
        Quelle{"ServerJsonDaneben", std::string(kDownload), "",
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"ServerJsonInResources", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\Resources\\server.json", urlJson(kResources)}}, kResources},
        Quelle{"DanebenVorResources", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\MacOS\\server.json", urlJson(kAndere)},
                {"Paket\\Resources\\server.json", urlJson(kResources)}},
               kAndere},
        Quelle{"AdresseMitLeerzeichen", std::string(kDownload),
               endBlock(urlJson("https://q.example/mit leer zeichen")), {},
               "https://q.example/mit leer zeichen"},
        Quelle{"AdresseMitSchraegstrichAmEnde", std::string(kDownload),
               endBlock(urlJson("https://q.example/")), {}, "https://q.example/"},
        Quelle{"OrdnerMitLeerzeichenUndUmlaut", "Downloads\\Jörg Müller ☃\\Quendrel.exe",
               endBlock(urlJson(kUrl)), {}, kUrl},
        Quelle{"GrossgeschriebeneSchluessel", std::string(kDownload),
               endBlock(R"({"Pin":"p","URL":"https://gross.example"})"), {},
               "https://gross.example"},
        // Damaged tail blocks pass on to the server.json candidates.
        Quelle{"EndblockKeinJson", std::string(kDownload), endBlock("{url: q.example}"),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"EndblockUrlIstZahl", std::string(kDownload), endBlock(R"({"url":42})"),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"EndblockOhneEndmarke", std::string(kDownload),
               "\n#QAVR-ZIEL#" + urlJson(kUrl) + "\n",
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"EndblockHinterMuell", std::string(kDownload), endBlock(urlJson(kUrl)) + muell(5000),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        // The JSON reader must not stop at a zero byte and take the object before it.
        Quelle{"EndblockNullByteNachObjekt", std::string(kDownload),
               endBlock(urlJson(kUrl) + std::string(1, '\0') + "x"),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"SpaetererEndblockKaputt", std::string(kDownload),
               endBlock(urlJson(kUrl)) + endBlock(R"({"url":"")"),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        // The rejected block's URL stays set; an empty server.json is then enough.
        Quelle{"PinFalschUrlBleibt", std::string(kDownload),
               endBlock(R"({"url":"https://q.example","pin":1})"),
               {{"Downloads\\server.json", "{}"}}, kUrl},
        // Only web addresses leave the launcher: a URL handler would start what file: names.
        Quelle{"FileImEndblock", std::string(kDownload),
               endBlock(urlJson("file:///C:/Windows/System32/calc.exe#")),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        Quelle{"JavascriptImEndblock", std::string(kDownload),
               endBlock(urlJson("javascript:alert(1)//")),
               {{"Downloads\\server.json", urlJson(kAndere)}}, kAndere},
        // Damaged server.json files pass on to the next candidate.
        Quelle{"ServerJsonMitBom", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\MacOS\\server.json", "\xEF\xBB\xBF" + urlJson(kAndere)},
                {"Paket\\Resources\\server.json", urlJson(kResources)}},
               kResources},
        Quelle{"ServerJsonFalscheTypen", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\MacOS\\server.json", R"({"url":["https://a.example"]})"},
                {"Paket\\Resources\\server.json", urlJson(kResources)}},
               kResources},
        Quelle{"ServerJsonUeberEinMiB", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\MacOS\\server.json", zweiMiBJson(urlJson(kAndere))},
                {"Paket\\Resources\\server.json", urlJson(kResources)}},
               kResources},
        Quelle{"ServerJsonRiesigerMuell", "Paket\\MacOS\\Quendrel.exe", "",
               {{"Paket\\MacOS\\server.json", muell(4 << 20)},
                {"Paket\\Resources\\server.json", urlJson(kResources)}},
               kResources}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// From its installed place the launcher skips the installation: nothing but the hand-off.
TEST(Grundlage, InstallierteKopieZeigtKeineBox) {
    Fall fall;
    fall.launcherAblegen("local\\Quendrel\\Quendrel.exe", endBlock(urlJson(kUrl)));
    const Lauf lauf = fall.launcherStarten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    const auto rundll32 = lauf.starts("rundll32.exe");
    ASSERT_EQ(rundll32.size(), 1u) << lauf.bericht();
    EXPECT_EQ(rundll32[0].argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", kUrl + "/app"}));
}

// ---- no address anywhere -------------------------------------------------------------------

class OhneAdresse : public ::testing::TestWithParam<Quelle> {};

TEST_P(OhneAdresse, ZeigtNurDieMeldung) {
    const Quelle& q = GetParam();
    Fall fall;
    const Lauf lauf = starten(fall, q);

    nurDieseBox(fall, lauf, kKeineAdresse, BoxSymbol::info);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Quellen, OhneAdresse,
    ::testing::Values(
        Quelle{.name = "Nichts"},
        // The current folder is work\; both candidates taken from there would be found.
        Quelle{.name = "NurImAktuellenOrdner",
               .exe = "Downloads\\neu\\Quendrel.exe",
               .dateien = {{"work\\server.json", urlJson(kAndere)},
                           {"Resources\\server.json", urlJson(kResources)}}},
        Quelle{.name = "EndblockKeinJson", .anhang = endBlock("kein json")},
        Quelle{.name = "EndblockLeereUrl", .anhang = endBlock(R"({"pin":"p","url":""})")},
        Quelle{.name = "EndblockUrlNull", .anhang = endBlock(R"({"url":null})")},
        Quelle{.name = "EndblockArray", .anhang = endBlock(R"(["https://q.example"])")},
        Quelle{.name = "EndblockMitTextDahinter",
               .anhang = endBlock(R"({"url":"https://q.example"} x)")},
        Quelle{.name = "EndblockNullByteNachObjekt",
               .anhang = endBlock(R"({"url":"https://q.example"})" + std::string(1, '\0') + "x")},
        Quelle{.name = "EndmarkeTeiltRaute", .anhang = "\n#QAVR-ZIEL#QAVR-ENDE#\n"},
        Quelle{.name = "NurStartmarke", .anhang = "\n#QAVR-ZIEL#" + urlJson(kUrl)},
        Quelle{.name = "RiesigerMuell", .anhang = muell(1 << 20)},
        Quelle{.name = "ServerJsonUeberEinMiB",
               .dateien = {{"Downloads\\server.json", zweiMiBJson(urlJson(kAndere))}}},
        Quelle{.name = "MuellMitMarken",
               .anhang = muell(3000) + "#QAVR-ENDE#" + muell(100) + "#QAVR-ZIEL#" + muell(500)},
        Quelle{.name = "AlleQuellenKaputt",
               .exe = "Paket\\MacOS\\Quendrel.exe",
               .anhang = endBlock(R"({"url":true})"),
               .dateien = {{"Paket\\MacOS\\server.json",
                            "\xEF\xBB\xBF{\"url\":\"https://a.example\"}"},
                           {"Paket\\Resources\\server.json", muell(70000)}}},
        Quelle{.name = "ServerJsonIstOrdner",
               .dateien = {{"Downloads\\server.json\\server.json", urlJson(kAndere)}}},
        Quelle{.name = "FileImEndblock",
               .anhang = endBlock(urlJson("file:///C:/Windows/System32/calc.exe#"))},
        Quelle{.name = "JavascriptImEndblock", .anhang = endBlock(urlJson("javascript:alert(1)//"))},
        // The rejected address stays in the record and fails the next source too.
        Quelle{.name = "FileImEndblockDanachLeeresServerJson",
               .anhang = endBlock(urlJson("file:///C:/Windows/System32/calc.exe#")),
               .dateien = {{"Downloads\\server.json", "{}"}}}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace quendrel::e2e
