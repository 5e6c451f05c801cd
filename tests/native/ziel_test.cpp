// The target record: JSON semantics, the tail block and the order of the sources.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "web_adresse.h"
#include "windows_stufen.h"
#include "ziel.h"

namespace quendrel {
namespace {

using test::FakeSystem;
using namespace std::string_literals;

// The target as the Windows launcher loads it, with its two server.json places.
Ergebnis<GeladenesZiel> laden(FakeSystem& system, const std::string& eigenerPfad) {
    return ladeZiel(system, eigenerPfad, WindowsStufen(system).serverJsonOrte(eigenerPfad), {});
}

struct JsonFall {
    const char* name;
    std::string json;
    Ziel vorher;
    bool fehlerfrei;
    Ziel nachher;
};

class JsonLesen : public ::testing::TestWithParam<JsonFall> {};

TEST_P(JsonLesen, SetztFelderWieErwartet) {
    const JsonFall& fall = GetParam();
    Ziel ziel = fall.vorher;
    EXPECT_EQ(jsonLesen(fall.json, ziel), fall.fehlerfrei);
    EXPECT_EQ(ziel.URL, fall.nachher.URL);
    EXPECT_EQ(ziel.Pin, fall.nachher.Pin);
    EXPECT_EQ(ziel.Sig, fall.nachher.Sig);
}

const Ziel leer{};
const Ziel alt{"https://alt", "altpin"};

INSTANTIATE_TEST_SUITE_P(
    Tabelle, JsonLesen,
    ::testing::Values(
        JsonFall{"beide", R"({"pin":"p","url":"https://a"})", leer, true, {"https://a", "p"}},
        JsonFall{
            "grossSchreibung", R"({"URL":"https://a","Pin":"p"})", leer, true, {"https://a", "p"}},
        JsonFall{"gemischt", R"({"uRl":"https://a","PIN":"p"})", leer, true, {"https://a", "p"}},
        JsonFall{"spaeterGewinnt",
                 R"({"url":"https://a","URL":"https://b"})",
                 leer,
                 true,
                 {"https://b", ""}},
        JsonFall{"andereSchluesselIgnoriert",
                 R"({"x":1,"y":{"url":5},"url":"u","z":[1,"pin"]})",
                 leer,
                 true,
                 {"u", ""}},
        JsonFall{"nullLaesstFeld", R"({"url":null,"pin":null})", alt, true, alt},
        JsonFall{"leeresObjekt", "{}", alt, true, alt},
        JsonFall{"leerraumDrumherum", " \t\r\n{\"url\":\"u\"} \r\n\t", leer, true, {"u", ""}},
        JsonFall{"escapes",
                 R"({"url":"a\"b\\c\u00e4\u2028"})",
                 leer,
                 true,
                 {"a\"b\\c\xC3\xA4\xE2\x80\xA8", ""}},
        JsonFall{"sigInJederSchreibung",
                 R"({"SIG":"a","url":"u","Sig":"b"})",
                 leer,
                 true,
                 {"u", "", "b"}},
        JsonFall{"zahlFuerSig", R"({"url":"u","sig":5})", leer, false, {"u", ""}},
        JsonFall{"zahlFuerPin", R"({"url":"u","pin":5})", leer, false, {"u", ""}},
        JsonFall{"zahlVorUrl", R"({"pin":5,"url":"u"})", leer, false, {"u", ""}},
        JsonFall{"objektFuerUrl", R"({"url":{"a":"b"},"pin":"p"})", leer, false, {"", "p"}},
        JsonFall{"arrayFuerUrl", R"({"url":["u"]})", alt, false, alt},
        JsonFall{"boolFuerUrl", R"({"url":true})", alt, false, alt},
        JsonFall{"ungueltigAendertNichts", R"({"url":"u","pin":)", alt, false, alt},
        JsonFall{"nachlaufAendertNichts", R"({"url":"u"} x)", alt, false, alt},
        JsonFall{"zweiObjekte", R"({"url":"u"}{"pin":"p"})", alt, false, alt},
        JsonFall{"bomUngueltig", "\xEF\xBB\xBF{\"url\":\"u\"}", alt, false, alt},
        JsonFall{"formfeedKeinLeerraum", "\f{\"url\":\"u\"}", alt, false, alt},
        JsonFall{"nbspKeinLeerraum", "\xC2\xA0{\"url\":\"u\"}", alt, false, alt},
        JsonFall{"leererText", "", alt, false, alt},
        // The parser stops at a zero byte; what follows it must not slip through.
        JsonFall{"nullByteNachObjekt", "{\"url\":\"u\"}\0x}"s, alt, false, alt},
        JsonFall{"nullByteImText", "{\"url\":\"u\0v\"}"s, alt, false, alt},
        JsonFall{"nurNullByte", "\0"s, alt, false, alt},
        JsonFall{"nullOben", "null", alt, true, alt},
        JsonFall{"arrayOben", R"([{"url":"u"}])", alt, false, alt},
        JsonFall{"textOben", R"("u")", alt, false, alt}, JsonFall{"zahlOben", "1", alt, false, alt},
        JsonFall{"steuerzeichenImText", "{\"url\":\"a\nb\"}", alt, false, alt},
        JsonFall{"tiefVerschachtelt",
                 "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + ",\"url\":\"u\"}",
                 leer,
                 true,
                 {"u", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndBlockFinden, NimmtLetzteStartmarkeUndErsteEndmarkeDanach) {
    struct Fall {
        std::string ende;
        std::optional<std::string> json;
    };
    const Fall faelle[] = {
        {"MZ...\n#QAVR-ZIEL#{\"url\":\"u\"}#QAVR-ENDE#\n", "{\"url\":\"u\"}"},
        {"#QAVR-ZIEL#a#QAVR-ENDE##QAVR-ZIEL#b#QAVR-ENDE#", "b"},
        {"#QAVR-ZIEL#a#QAVR-ENDE#b#QAVR-ENDE#", "a"},
        {"#QAVR-ZIEL##QAVR-ENDE#", ""},
        // The end marker may not borrow the start marker's closing '#'.
        {"#QAVR-ZIELQAVR-ENDE#", std::nullopt},
        {"#QAVR-ZIEL#QAVR-ENDE#", std::nullopt},
        // A later start marker without an end hides the earlier, complete block.
        {"#QAVR-ZIEL#a#QAVR-ENDE##QAVR-ZIEL#b", std::nullopt},
        {"kein Block", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& fall : faelle) {
        auto gefunden = endBlockFinden(fall.ende);
        ASSERT_EQ(gefunden.has_value(), fall.json.has_value()) << fall.ende;
        if (gefunden) {
            EXPECT_EQ(*gefunden, *fall.json) << fall.ende;
        }
    }
}

constexpr const char* kExe = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
constexpr const char* kDaneben = "C:\\Users\\ana\\Downloads\\server.json";
constexpr const char* kResources = "C:\\Users\\ana\\Resources\\server.json";

std::string block(const std::string& json) { return "\n#QAVR-ZIEL#" + json + "#QAVR-ENDE#\n"; }
std::string programm(const std::string& anhang, std::size_t groesse = 2000) {
    return "MZ" + std::string(groesse, '\x90') + anhang;
}

Ziel geladen(FakeSystem& system) {
    auto ziel = laden(system, kExe);
    EXPECT_TRUE(ziel.ok()) << ziel.fehler();
    return ziel ? ziel->ziel : Ziel{};
}

void erwarteFehler(FakeSystem& system) {
    auto ziel = laden(system, kExe);
    ASSERT_FALSE(ziel.ok());
    EXPECT_EQ(ziel.fehler(), "keine Serveradresse gefunden");
}

TEST(LadeZiel, EndBlockMitPinUndUrl) {
    FakeSystem system;
    system.datei(kExe, programm(block(R"({"pin":"abc=","url":"https://q.example"})")));
    Ziel ziel = geladen(system);
    EXPECT_EQ(ziel.URL, "https://q.example");
    EXPECT_EQ(ziel.Pin, "abc=");
    EXPECT_EQ(system.nur("lesen").size(), 0u)
        << "server.json must not be read when the block serves";
}

TEST(LadeZiel, LiestNurDieLetzten4096Bytes) {
    FakeSystem system;
    system.datei(kExe, programm(block(R"({"url":"https://q"})"), 1 << 20));
    EXPECT_EQ(geladen(system).URL, "https://q");
    ASSERT_EQ(system.nur("ende").size(), 1u);
    EXPECT_EQ(system.nur("lesen").size(), 0u);
}

TEST(LadeZiel, StartmarkeMussGanzImFensterLiegen) {
    const std::string inhalt = R"({"url":"https://q"})" + std::string("#QAVR-ENDE#\n");
    for (std::size_t vorn : {0u, 1u, 5u, 11u}) {
        // The start marker begins `vorn` bytes before the 4096-byte window.
        const std::string rest = std::string("#QAVR-ZIEL#").substr(vorn) + inhalt;
        const std::string polster(kEndeFenster - rest.size(), ' ');
        FakeSystem system;
        system.datei(kExe, "MZ" + std::string(3000, 'x') +
                               std::string("#QAVR-ZIEL#").substr(0, vorn) + rest + polster);
        auto ziel = laden(system, kExe);
        EXPECT_EQ(ziel.ok(), vorn == 0) << vorn;
    }
}

TEST(LadeZiel, KurzeDateiWirdGanzDurchsucht) {
    FakeSystem system;
    system.datei(kExe, block(R"({"url":"https://u"})"));
    EXPECT_EQ(geladen(system).URL, "https://u");
}

TEST(LadeZiel, UnbrauchbarerSpaetererBlockFuehrtZuServerJson) {
    FakeSystem system;
    system.datei(kExe, programm(block(R"({"url":"https://frueh"})") + block(R"({"url":""})")));
    system.datei(kDaneben, R"({"url":"https://json"})");
    EXPECT_EQ(geladen(system).URL, "https://json");
}

TEST(LadeZiel, ReihenfolgeDerQuellen) {
    struct Fall {
        const char* name;
        std::string anhang;
        std::optional<std::string> daneben, resources;
        std::optional<Ziel> erwartet;
    };
    const Fall faelle[] = {
        {"blockVorJson", block(R"({"url":"https://b"})"), R"({"url":"https://d"})",
         R"({"url":"https://r"})", Ziel{"https://b", ""}},
        {"danebenVorResources", "", R"({"url":"https://d"})", R"({"url":"https://r"})",
         Ziel{"https://d", ""}},
        {"resources", "", std::nullopt, R"({"url":"https://r","pin":"p"})", Ziel{"https://r", "p"}},
        {"ungueltigeDaneben", "", "{kaputt", R"({"url":"https://r"})", Ziel{"https://r", ""}},
        {"bomDaneben", "", "\xEF\xBB\xBF{\"url\":\"https://d\"}", std::nullopt, std::nullopt},
        {"ohneEndmarke", "\n#QAVR-ZIEL#{\"url\":\"https://b\"}\n", R"({"url":"https://d"})",
         std::nullopt, Ziel{"https://d", ""}},
        {"keinJsonImBlock", block("url=b"), std::nullopt, R"({"url":"https://r"})",
         Ziel{"https://r", ""}},
        {"leereUrlUeberall", block(R"({"url":""})"), R"({"pin":"p"})", "{}", std::nullopt},
        {"nichts", "", std::nullopt, std::nullopt, std::nullopt},
        // A field one source set stays for the next.
        {"pinAusBlockUrlAusJson", block(R"({"pin":"bp"})"), R"({"url":"https://d"})", std::nullopt,
         Ziel{"https://d", "bp"}},
        {"urlAusAbgelehntemBlock", block(R"({"url":"https://b","pin":5})"), "{}", std::nullopt,
         Ziel{"https://b", ""}},
        {"jsonUeberschreibtPin", block(R"({"pin":"bp"})"), R"({"url":"https://d","pin":"dp"})",
         std::nullopt, Ziel{"https://d", "dp"}},
        // Only web addresses count; a rejected one stays in the record and fails the next
        // sources too, unless one of them sets another.
        {"fileImBlockDanachJson", block(R"({"url":"file:///C:/Windows/System32/x.exe#"})"),
         R"({"url":"https://d"})", std::nullopt, Ziel{"https://d", ""}},
        {"fileImBlockDanachLeeresJson", block(R"({"url":"file:///C:/Windows/System32/x.exe#"})"),
         "{}", "{}", std::nullopt},
        {"javascriptDaneben", "", R"({"url":"javascript:alert(1)//"})", R"({"url":"https://r"})",
         Ziel{"https://r", ""}},
        {"keineWebAdresseUeberall", block(R"({"url":"ftp://b"})"), R"({"url":"//d"})",
         R"({"url":"https://"})", std::nullopt},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeSystem system;
        system.datei(kExe, programm(fall.anhang));
        if (fall.daneben) system.datei(kDaneben, *fall.daneben);
        if (fall.resources) system.datei(kResources, *fall.resources);
        auto ziel = laden(system, kExe);
        ASSERT_EQ(ziel.ok(), fall.erwartet.has_value());
        if (!ziel) continue;
        EXPECT_EQ(ziel->ziel.URL, fall.erwartet->URL);
        EXPECT_EQ(ziel->ziel.Pin, fall.erwartet->Pin);
    }
}

// The installation writes the record beside its copy unless the tail block alone gave it.
TEST(LadeZiel, HerkunftNenntDenEndblockNurWennErAllesGab) {
    struct Fall {
        const char* name;
        std::string anhang;
        std::optional<std::string> daneben;
        Herkunft herkunft;
    };
    const Fall faelle[] = {
        {"endblock", block(R"({"url":"https://b"})"), R"({"url":"https://d"})", Herkunft::endBlock},
        {"nurServerJson", "", R"({"url":"https://d"})", Herkunft::serverJson},
        {"pinAusEndblock", block(R"({"pin":"bp"})"), R"({"url":"https://d"})",
         Herkunft::serverJson},
        {"urlAusAbgelehntemEndblock", block(R"({"url":"https://b","pin":5})"), "{}",
         Herkunft::serverJson},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeSystem system;
        system.datei(kExe, programm(fall.anhang));
        if (fall.daneben) system.datei(kDaneben, *fall.daneben);
        auto ziel = laden(system, kExe);
        ASSERT_TRUE(ziel.ok());
        EXPECT_EQ(ziel->herkunft, fall.herkunft);
    }
}

TEST(LadeZiel, UnlesbareEigeneDateiFuehrtZuServerJson) {
    FakeSystem system;
    system.datei(kExe, programm(block(R"({"url":"https://b"})")));
    system.unlesbar.insert(kExe);
    system.datei(kDaneben, R"({"url":"https://d"})");
    EXPECT_EQ(geladen(system).URL, "https://d");
}

// A larger server.json counts as unreadable and passes on: no file can fill the memory.
TEST(LadeZiel, ServerJsonHoechstensEinMiB) {
    const std::string json = R"({"url":"https://d"})";
    struct Fall {
        std::size_t groesse;
        const char* url;
    };
    for (const Fall fall : {Fall{1 << 20, "https://d"}, Fall{(1 << 20) + 1, "https://r"},
                            Fall{2 << 20, "https://r"}}) {
        SCOPED_TRACE(fall.groesse);
        FakeSystem system;
        system.datei(kExe, programm(""));
        system.datei(kDaneben, json + std::string(fall.groesse - json.size(), ' '));
        system.datei(kResources, R"({"url":"https://r"})");
        EXPECT_EQ(geladen(system).URL, fall.url);
    }
}

TEST(LadeZiel, AktuellerOrdnerSpieltKeineRolle) {
    FakeSystem system;
    system.datei(kExe, programm(""));
    system.aktuellerOrdnerWert = "C:\\Arbeit";
    system.datei("C:\\Arbeit\\server.json", R"({"url":"falsch"})");
    system.datei("C:\\Resources\\server.json", R"({"url":"falsch"})");
    erwarteFehler(system);
}

TEST(LadeZiel, ResourcesLiegtNebenDemEigenenOrdner) {
    FakeSystem system;
    system.datei("C:\\App\\bin\\Quendrel.exe", programm(""));
    system.datei("C:\\App\\Resources\\server.json", R"({"url":"https://r"})");
    auto ziel = laden(system, "C:\\App\\bin\\Quendrel.exe");
    ASSERT_TRUE(ziel.ok());
    EXPECT_EQ(ziel->ziel.URL, "https://r");
    EXPECT_EQ(system.nur("lesen").back(), "lesen C:\\App\\Resources\\server.json");
}

TEST(WebAdresse, NurHttpUndHttpsMitWirtOhneSteuerzeichen) {
    struct Fall {
        std::string url;
        bool web;
    };
    const Fall faelle[] = {
        {"https://q.example", true},
        {"http://q.example", true},
        {"HTTPS://Q.EXAMPLE", true},
        {"hTtP://q", true},
        {"https://q.example:8443/pfad", true},
        {"https://[::1]:8443", true},
        {"https://[::1]", true},
        {"https://ana:geheim@q.example", true},
        {"https://q.example/mit leer zeichen", true},
        {"https://q.example/\"zitat\"'s", true},
        {"https://q.example/", true},
        {"https://q.example/\u00e4\u65e5", true},
        {"https://xn--mnchen-3ya.example", true},
        // Not web addresses: a URL handler would open a program or run a script.
        {"file:///C:/Windows/System32/x.exe#", false},
        {"FILE://server/share/x.exe", false},
        {"javascript:alert(1)//", false},
        {"data:text/html,x", false},
        {"ftp://q.example", false},
        {"ms-settings:", false},
        {"q.example", false},
        {"//q.example", false},
        {"https:/q.example", false},
        {"https:\\\\q.example", false},
        {" https://q.example", false},
        {"", false},
        // No host: nothing before the path, or only user information, a port or both.
        {"https://", false},
        {"https:///pfad", false},
        {"https://?x", false},
        {"https://#x", false},
        {"https://\\q.example", false},
        {"https://ana@", false},
        {"https://ana@/q.example", false},
        {"https://:8443", false},
        {"https://ana:x@:8443/q", false},
        {"https://a@b@:1", false},
        {"https://[::1", false},
        // Control characters anywhere, also where the path would otherwise take anything.
        {"https://q.example/\n", false},
        {"https://q.example\r\n/x", false},
        {"https://q.example/\t", false},
        {std::string("https://q.example/\0x", 20), false},
        {"https://q.example/\x7f", false},
        {"https://q.example/\xC2\x85", false},
        {"https://q.example/\xC2\x9F", false},
        {"https://q.example/\xC2\xA0", true},  // NBSP is no control character
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(istWebAdresse(fall.url), fall.web) << fall.url;
    }
}

// What the installation writes beside its copy reads back as the same record.
TEST(Ziel, ServerJsonTextLiestSichZurueck) {
    EXPECT_EQ(serverJsonText({"https://q.example", ""}), R"({"url":"https://q.example"})");
    EXPECT_EQ(serverJsonText({"https://q.example", "cGlu"}),
              R"({"pin":"cGlu","url":"https://q.example"})");
    EXPECT_EQ(serverJsonText({"https://q.example", "", "c2ln"}),
              R"({"sig":"c2ln","url":"https://q.example"})");
    const Ziel faelle[] = {
        {"https://q.example/a\"b\\c d", "p+/="},
        {"https://q.example/\u00c4rger/\u65e5\U0001F3A7", ""},
        {"https://q.example/\u2028\u2029", "x"},
        {"https://q.example/s", "p", "AB+/" + std::string(82, 'A') + "=="},
        {"https://q.example/\x7f", std::string("a\x01"
                                               "b\tc\nd\0e\x1f",
                                               10)},
    };
    for (const Ziel& ziel : faelle) {
        Ziel gelesen;
        EXPECT_TRUE(jsonLesen(serverJsonText(ziel), gelesen)) << serverJsonText(ziel);
        EXPECT_EQ(gelesen.URL, ziel.URL);
        EXPECT_EQ(gelesen.Pin, ziel.Pin);
        EXPECT_EQ(gelesen.Sig, ziel.Sig);
    }
}

TEST(Ziel, AppAdresseHaengtNurAppAn) {
    EXPECT_EQ(appAdresse("https://q"), "https://q/app");
    EXPECT_EQ(appAdresse("https://q/"), "https://q//app");
    EXPECT_EQ(appAdresse("https://q/?x=1"), "https://q/?x=1/app");
}

}  // namespace
}  // namespace quendrel
