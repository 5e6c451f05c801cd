// The tail block: its escaping and framing, replacement of an old block, the image check, the
// window limit, and the launcher's own reader reading back what was written.
#include <gtest/gtest.h>

#include "ansicht.h"
#include "elfbild.h"
#include "ersatzbild_und_ordner.h"
#include "signiert.h"
#include "stempel.h"
#include "ziel.h"

namespace quendrel::stempel {
namespace {

using test::programmbild;
using test::programmbildPruefen;
using test::stempeln;

struct EscapeFall {
    const char* name;
    std::string wert;
    std::string json;
};

void PrintTo(const EscapeFall& fall, std::ostream* os) { *os << fall.name; }

class JsonText : public ::testing::TestWithParam<EscapeFall> {};

TEST_P(JsonText, EscapedWieErwartet) {
    const auto json = jsonText(GetParam().wert);
    ASSERT_TRUE(json) << json.fehler();
    EXPECT_EQ(*json, GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, JsonText,
    ::testing::Values(EscapeFall{"leer", "", R"("")"},
                      EscapeFall{"schlicht", "https://chat.example.org:8443/a?b=c&d",
                                 R"("https://chat.example.org:8443/a?b=c&d")"},
                      EscapeFall{"anfuehrungUndRueckstrich", "a\"b\\c/d", R"("a\"b\\c/d")"},
                      EscapeFall{"kurzeSteuerzeichen", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                      EscapeFall{"andereSteuerzeichen", std::string("\0\x01\x1f\x7f", 4),
                                 R"("\u0000\u0001\u001f\u007f")"},
                      EscapeFall{"c1Steuerzeichen", "\xC2\x80\xC2\x85\xC2\x9F",
                                 R"("\u0080\u0085\u009f")"},
                      EscapeFall{"zeilenTrenner",
                                 "a\xE2\x80\xA8"
                                 "b\xE2\x80\xA9",
                                 R"("a\u2028b\u2029")"},
                      EscapeFall{"raute", "#QAVR-ENDE#", R"("\u0023QAVR-ENDE\u0023")"},
                      EscapeFall{"nichtAsciiBleibtUtf8",
                                 "https://b\xC3\xBC"
                                 "cher.example/\xE2\x82\xAC\xF0\x9F\x8E\xA4\xC2\xA0",
                                 "\"https://b\xC3\xBC"
                                 "cher.example/\xE2\x82\xAC\xF0\x9F\x8E\xA4\xC2\xA0\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, LehntUngueltigesUtf8Ab) {
    for (const std::string falsch :
         {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x80", "\x80"}) {
        const auto json = jsonText(falsch);
        EXPECT_FALSE(json) << testing::PrintToString(falsch);
        if (!json) {
            EXPECT_NE(json.fehler().find("UTF-8"), std::string::npos);
        }
    }
}

TEST(EndBlock, RahmenUndSchluesselfolge) {
    const auto block = endBlock(Ziel{"https://a.example", "p"});
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, "\n#QAVR-ZIEL#{\"pin\":\"p\",\"url\":\"https://a.example\"}#QAVR-ENDE#\n");
    const auto ohnePin = endBlock(Ziel{"https://a.example", ""});
    ASSERT_TRUE(ohnePin);
    EXPECT_EQ(*ohnePin, "\n#QAVR-ZIEL#{\"pin\":\"\",\"url\":\"https://a.example\"}#QAVR-ENDE#\n");
}

// What the launcher reads from the end of a stamped file, through its own code.
std::optional<Ziel> wieDerLauncherLiest(std::string_view datei) {
    const auto json =
        endBlockFinden(datei.substr(datei.size() - std::min(datei.size(), kEndeFenster)));
    Ziel ziel;
    if (!json || !jsonLesen(*json, ziel)) return std::nullopt;
    return ziel;
}

class RundReise : public ::testing::TestWithParam<std::string> {};

TEST_P(RundReise, LauncherLiestUrlUndPinZurueck) {
    const std::string pin = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
    const std::string bild = programmbild(20000);
    const auto gestempelt = stempeln(bild, Ziel{GetParam(), pin});
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    EXPECT_EQ(gestempelt->substr(0, bild.size()), bild);
    // One line: the only line breaks are the block's own framing.
    const auto block = std::string_view(*gestempelt).substr(bild.size());
    EXPECT_EQ(block.find_first_of("\n\r", 1), block.size() - 1);
    const auto gelesen = wieDerLauncherLiest(*gestempelt);
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(gelesen->URL, GetParam());
    EXPECT_EQ(gelesen->Pin, pin);
    const auto selbst = endBlockLesen(*gestempelt);
    ASSERT_TRUE(selbst);
    EXPECT_EQ(selbst->URL, GetParam());
    EXPECT_FALSE(endBlockLesen(bild));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, RundReise,
    ::testing::Values(std::string("https://chat.example.org"),
                      std::string("https://x.example/a\"b\\c\td\ne\rf\x01g\x7fh"),
                      std::string("https://x.example/\xE2\x80\xA8\xE2\x80\xA9\xC2\x85"),
                      std::string("https://x.example/#QAVR-ZIEL#{\"url\":\"falsch\"}#QAVR-ENDE#\n"),
                      std::string("https://m\xC3\xBCnchen.example/\xF0\x9F\x8E\xA4")));

TEST(Stempeln, OhnePinSchreibtLeerenPin) {
    const auto gestempelt = stempeln(programmbild(), Ziel{"https://a.example", ""});
    ASSERT_TRUE(gestempelt);
    EXPECT_TRUE(gestempelt->ends_with(
        "#QAVR-ZIEL#{\"pin\":\"\",\"url\":\"https://a.example\"}#QAVR-ENDE#\n"));
}

TEST(Stempeln, ErsetztAltenBlockStattAnzuhaengen) {
    const std::string bild = programmbild();
    const auto erst = stempeln(bild, Ziel{"https://alt.example/mit/langem/pfad",
                                          "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="});
    ASSERT_TRUE(erst);
    const auto dann = stempeln(*erst, Ziel{"https://neu.example", ""});
    ASSERT_TRUE(dann);
    EXPECT_EQ(*dann, bild + *endBlock(Ziel{"https://neu.example", ""}));
    // Stamping again with the same target changes nothing.
    EXPECT_EQ(*stempeln(*dann, Ziel{"https://neu.example", ""}), *dann);
}

struct EndeFall {
    const char* name;
    std::string ende;  // appended to an image
    bool istBlock;     // whether it is taken off as an old block
};

void PrintTo(const EndeFall& fall, std::ostream* os) { *os << fall.name; }

class OhneEndBlock : public ::testing::TestWithParam<EndeFall> {};

TEST_P(OhneEndBlock, ErkenntNurDenGenauenRahmen) {
    const std::string bild = programmbild();
    const std::string datei = bild + GetParam().ende;
    EXPECT_EQ(ohneEndBlock(datei), GetParam().istBlock ? bild : datei);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, OhneEndBlock,
    ::testing::Values(EndeFall{"eigenerBlock",
                               "\n#QAVR-ZIEL#{\"pin\":\"\",\"url\":\"u\"}#QAVR-ENDE#\n", true},
                      EndeFall{"fremderInhalt", "\n#QAVR-ZIEL#kein json#QAVR-ENDE#\n", true},
                      EndeFall{"leererInhalt", "\n#QAVR-ZIEL##QAVR-ENDE#\n", true},
                      EndeFall{"keinBlock", "", false},
                      EndeFall{"ohneSchlussZeilenvorschub", "\n#QAVR-ZIEL#{}#QAVR-ENDE#", false},
                      EndeFall{"crlf", "\n#QAVR-ZIEL#{}#QAVR-ENDE#\r\n", false},
                      EndeFall{"nachlauf", "\n#QAVR-ZIEL#{}#QAVR-ENDE#\nx", false},
                      EndeFall{"zeilenbruchImInhalt", "\n#QAVR-ZIEL#{\n}#QAVR-ENDE#\n", false},
                      EndeFall{"ohneStartMarke", "\n{}#QAVR-ENDE#\n", false},
                      EndeFall{"geteilteRaute", "\n#QAVR-ZIEL#QAVR-ENDE#\n", false},
                      EndeFall{"etwasVorDerStartMarke", "\nx#QAVR-ZIEL#{}#QAVR-ENDE#\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OhneEndBlock, NimmtNurDenLetztenVonZweiBloecken) {
    const std::string bild = programmbild();
    const std::string erster = "\n#QAVR-ZIEL#{\"url\":\"a\"}#QAVR-ENDE#\n";
    EXPECT_EQ(ohneEndBlock(bild + erster + "\n#QAVR-ZIEL#{\"url\":\"b\"}#QAVR-ENDE#\n"),
              bild + erster);
}

struct BildFall {
    const char* name;
    std::string bytes;
    const char* grund;  // nullptr: a Windows program image; else a part of the refusal
};

void PrintTo(const BildFall& fall, std::ostream* os) { *os << fall.name; }

std::string mitPeStelle(std::string bild, std::uint32_t stelle) {
    leSchreiben(bild, 0x3C, stelle);
    return bild;
}

class ProgrammbildPruefen : public ::testing::TestWithParam<BildFall> {};

TEST_P(ProgrammbildPruefen, PrueftMzUndPeSignatur) {
    const auto ergebnis = programmbildPruefen(GetParam().bytes);
    ASSERT_EQ(ergebnis.ok(), !GetParam().grund) << ergebnis.fehler();
    if (!ergebnis) {
        EXPECT_NE(ergebnis.fehler().find(GetParam().grund), std::string::npos) << ergebnis.fehler();
    }
}

constexpr const char* kKeinBild = "not a Windows program image";

INSTANTIATE_TEST_SUITE_P(
    Tabelle, ProgrammbildPruefen,
    ::testing::Values(
        BildFall{"gueltig", programmbild(), nullptr},
        BildFall{"peDirektNachKopf", programmbild(0x44, 0x40), nullptr},
        BildFall{"leer", "", kKeinBild}, BildFall{"text", std::string(600, 'x'), kKeinBild},
        BildFall{
            "nurMz", "MZ",
            "incomplete Windows program image: the file ends at byte 2, within the DOS header"},
        BildFall{"kopfZuKurz", programmbild().substr(0, 0x3F), "within the DOS header"},
        BildFall{"peStelleHinterDemEnde", mitPeStelle(programmbild(512), 510), kKeinBild},
        BildFall{"peStelleRiesig", mitPeStelle(programmbild(512), 0xFFFFFFFF), kKeinBild},
        BildFall{"falscheSignatur", mitPeStelle(programmbild(512), 0x90), kKeinBild},
        BildFall{"inDerPeSignatur", programmbild(512).substr(0, 0x80 + 1),
                 "the file ends at byte 129, within the PE signature (bytes 128 to 132)"},
        BildFall{"inFalscherPeSignatur",
                 programmbild(512).substr(0, 0x80 + 2).replace(0x81, 1, "X"), kKeinBild},
        BildFall{"coffKopfAbgeschnitten", programmbild(512).substr(0, 0x80 + 10),
                 "within the COFF header (bytes 128 to 152)"},
        BildFall{"elfDatei",
                 "\x7F"
                 "ELF" +
                     std::string(600, '\0'),
                 kKeinBild}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stempeln, LehntFremdesBildUndLeereUrlAb) {
    EXPECT_FALSE(stempeln(std::string(600, 'x'), Ziel{"https://a.example", ""}));
    EXPECT_FALSE(stempeln(programmbild(), Ziel{"", ""}));
    EXPECT_FALSE(stempeln(programmbild(), Ziel{"https://a.example/\xFF", ""}));
}

// A URL that makes the block `blockLaenge` bytes long.
std::string urlFuerBlock(std::size_t blockLaenge) {
    const std::size_t rahmen = endBlock(Ziel{"h", ""})->size() - 1;
    return std::string(blockLaenge - rahmen, 'h');
}

TEST(Stempeln, FensterGrenze) {
    // A launcher larger than the window, so that the reader sees only its last 4096 bytes.
    const std::string bild = programmbild(3 * kEndeFenster);

    // The leading line feed may lie outside the window, the start marker must lie inside.
    const std::string passt = urlFuerBlock(kEndeFenster + 1);
    const auto gestempelt = stempeln(bild, Ziel{passt, ""});
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    const auto gelesen = wieDerLauncherLiest(*gestempelt);
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(gelesen->URL, passt);

    const std::string zuLang = urlFuerBlock(kEndeFenster + 2);
    const auto abgelehnt = stempeln(bild, Ziel{zuLang, ""});
    ASSERT_FALSE(abgelehnt);
    EXPECT_NE(abgelehnt.fehler().find("too long by 1 bytes"), std::string::npos)
        << abgelehnt.fehler();
    // And the limit is the launcher's own: appended anyway, that block would not be read.
    EXPECT_FALSE(wieDerLauncherLiest(bild + *endBlock(Ziel{zuLang, ""})));
}

TEST(Stempeln, FensterGrenzeZaehltEscapes) {
    // Escaping makes the block longer than the URL: the limit applies to the bytes written.
    const std::string bild = programmbild(3 * kEndeFenster);
    EXPECT_TRUE(stempeln(bild, Ziel{std::string(600, '#'), ""}));   // 3600 bytes escaped
    EXPECT_FALSE(stempeln(bild, Ziel{std::string(700, '#'), ""}));  // 4200 bytes escaped
}

// An unsigned image whose last section's raw data ends in a line shaped like a block: code or
// data may hold any bytes. It is the program's own, and must stay.
std::string abschnittEndetWieBlock() {
    std::string bild = test::signiertesBild({});
    const std::string zeile = *endBlock(Ziel{"https://alt.example", ""});
    bild.replace(test::kTabelle - zeile.size(), zeile.size(), zeile);
    return bild;
}

TEST(Stempeln, AlterBlockNurHinterDemBild) {
    const std::string bild = abschnittEndetWieBlock();
    ASSERT_TRUE(programmbildPruefen(bild));
    const Ziel ziel{"https://neu.example", ""};
    const auto gestempelt = stempeln(bild, ziel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    EXPECT_EQ(*gestempelt, bild + *endBlock(ziel));
    // Stamped again, only the block behind the image is replaced.
    const Ziel danach{"https://danach.example", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="};
    EXPECT_EQ(*stempeln(*gestempelt, danach), bild + *endBlock(danach));
}

TEST(Stempeln, LinuxBildEndetMitDerAbschnittstabelle) {
    // The section header table ends the image; a block-shaped line in .text is the program's.
    std::string bild = test::elfbild();
    const std::string zeile = "\n#QAVR-ZIEL#{}#QAVR-ENDE#\n";
    bild.replace(0x200 - zeile.size(), zeile.size(), zeile);
    const auto kopf = launcherbildPruefen(TextQuelle(bild));
    ASSERT_TRUE(kopf) << kopf.fehler();
    EXPECT_EQ(kopf->bildEnde, bild.size());
    const Ziel ziel{"https://neu.example", ""};
    EXPECT_EQ(*stempeln(bild, ziel), bild + *endBlock(ziel));
}

TEST(PlanPruefen, LehntEinePlanungAbDieKeinLauncherIst) {
    // What a search from the file's start made of such an image: the section's last bytes taken
    // for an old block, and a shorter block in their place, so that the section runs past the end.
    const std::string bild = abschnittEndetWieBlock();
    const Ziel ziel{"https://n.example", ""};
    const TextQuelle quelle(bild);
    Plan plan;
    plan.bereich(0, *ohneEndBlockEnde(quelle, 0));
    plan.bytes(*endBlock(ziel));
    const auto geprueft = planPruefen(plan, quelle, ziel);
    ASSERT_FALSE(geprueft);
    EXPECT_NE(geprueft.fehler().find("the stamped copy would be refused: no complete launcher: an "
                                     "incomplete Windows program image"),
              std::string::npos)
        << geprueft.fehler();

    Plan ganz;
    ganz.bereich(0, bild.size());
    ganz.bytes(*endBlock(ziel));
    EXPECT_TRUE(planPruefen(ganz, quelle, ziel));
    EXPECT_FALSE(planPruefen(ganz, quelle, Ziel{"https://anders.example", ""}));
}

}  // namespace
}  // namespace quendrel::stempel
