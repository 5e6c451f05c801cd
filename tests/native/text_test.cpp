// UTF-8 and UTF-16 conversion, locale-free lower-casing, white space.
#include <gtest/gtest.h>

#include "text.h"

namespace quendrel::text {
namespace {

struct DekodierFall {
    const char* name;
    std::string utf8;
    std::u32string zeichen;
};

class Dekodieren : public ::testing::TestWithParam<DekodierFall> {};

TEST_P(Dekodieren, ErsetztJedesUngueltigeByteEinzeln) {
    EXPECT_EQ(dekodieren(GetParam().utf8), GetParam().zeichen);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Dekodieren,
    ::testing::Values(
        DekodierFall{"leer", "", U""}, DekodierFall{"ascii", "a\tZ", U"a\tZ"},
        DekodierFall{"alleLaengen", "\x24\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88",
                     U"\u0024\u00A2\u20AC\U00010348"},
        DekodierFall{"grenzen", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                     U"\u007F\u07FF\uFFFF\U0010FFFF"},
        DekodierFall{"einzelnesFolgebyte",
                     "a\x80"
                     "b",
                     U"a\uFFFDb"},
        DekodierFall{"abgeschnittenAmEnde", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        DekodierFall{"abgebrochenVorGueltigem",
                     "\xE2\x82"
                     "a\xC3\xA4",
                     U"\uFFFD\uFFFDa\u00E4"},
        DekodierFall{"ueberlangZweiByte", "\xC0\xAF", U"\uFFFD\uFFFD"},
        DekodierFall{"ueberlangDreiByte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        DekodierFall{"ueberlangVierByte", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DekodierFall{"surrogatKodiert", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        DekodierFall{"jenseitsVon10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DekodierFall{"verboteneBytes", "\xF5\xFF\xFE", U"\uFFFD\uFFFD\uFFFD"},
        DekodierFall{"nullZeichenBleibt", std::string("a\0b", 3), std::u32string(U"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// Valid exactly where decoding needs no replacement: the table above holds no U+FFFD of its own.
TEST_P(Dekodieren, GueltigGenauOhneErsatz) {
    EXPECT_EQ(istUtf8(GetParam().utf8), GetParam().zeichen.find(U'\uFFFD') == std::u32string::npos);
}

TEST(IstUtf8, CodeseitenTextIstKeinUtf8) {
    struct Fall {
        const char* name;
        std::string text;
        bool gueltig;
    };
    const Fall faelle[] = {
        {"ASCII", "C:\\Users\\ana\\chrome.exe\r\n", true},
        {"Umlaute in UTF-8", "C:\\J\xc3\xbcrgen Gr\xc3\xb6\xc3\x9f", true},
        {"das Ersatzzeichen selbst", "\xef\xbf\xbd", true},
        {"Codeseite 850 und 437", "C:\\J\x81rgen Gr\x94\xe1", false},
        {"Codeseite 1252", "C:\\J\xfcrgen Gr\xf6\xdf", false},
        {"ein Byte am Ende", "C:\\Users\\\x84", false},
    };
    for (const auto& f : faelle) EXPECT_EQ(istUtf8(f.text), f.gueltig) << f.name;
}

// The decoder the others are built on: what it reads at a position inside the text, and how far
// it moves on, a stray byte always by one.
TEST(ZeichenLesen, AnEinerStelleMittenImText) {
    struct Fall {
        std::string text;
        std::size_t stelle;
        Zeichen erwartet;
    };
    const Fall faelle[] = {
        {"a\xC3\xA4"
         "b",
         1,
         {0xE4, 2, true}},
        {"a\xC3\xA4"
         "b",
         2,
         {0xFFFD, 1, false}},  // inside a sequence
        {"\xF0\x9F\x98\x80", 0, {0x1F600, 4, true}},
        {"\xE2\x82", 0, {0xFFFD, 1, false}},     // cut off by the end
        {"\xEF\xBF\xBD", 0, {0xFFFD, 3, true}},  // U+FFFD itself is valid
        {std::string("\0", 1), 0, {0, 1, true}},
    };
    for (const auto& [text, stelle, erwartet] : faelle) {
        const Zeichen z = zeichenLesen(text, stelle);
        EXPECT_EQ(z.wert, erwartet.wert) << stelle;
        EXPECT_EQ(z.laenge, erwartet.laenge) << stelle;
        EXPECT_EQ(z.gueltig, erwartet.gueltig) << stelle;
    }
}

TEST(Kodieren, SchreibtAlleLaengenUndErsetztUnkodierbares) {
    EXPECT_EQ(kodieren(U"\u0024\u00A2\u20AC\U00010348"),
              "\x24\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88");
    const char32_t falsch[] = {0xD800, 0xDFFF, 0x110000, 'x'};
    EXPECT_EQ(kodieren(std::u32string_view(falsch, 4)), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");
}

TEST(Utf16, HinUndZurueckMitSurrogatpaaren) {
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80 \xE2\x82\xAC";
    const std::u16string erwartet = u"Gr\u00FC\u00DFe \U0001F600 \u20AC";
    EXPECT_EQ(utf16(text), erwartet);
    EXPECT_EQ(utf8(erwartet), text);
    EXPECT_EQ(utf16("a\xFF"
                    "b"),
              u"a\uFFFDb");
}

TEST(Utf16, UnpaarigeSurrogateWerdenErsetzt) {
    const char16_t hochAllein[] = {u'a', 0xD83D, u'b'};
    const char16_t tiefAllein[] = {0xDE00, u'a'};
    const char16_t hochAmEnde[] = {u'a', 0xD83D};
    const char16_t verkehrt[] = {0xDE00, 0xD83D};
    EXPECT_EQ(utf8(std::u16string_view(hochAllein, 3)),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8(std::u16string_view(tiefAllein, 2)),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(utf8(std::u16string_view(hochAmEnde, 2)), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8(std::u16string_view(verkehrt, 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(KleinZeichen, EinfacheAbbildungUeberDenGanzenBereich) {
    const std::pair<char32_t, char32_t> faelle[] = {
        {U'A', U'a'},
        {U'Z', U'z'},
        {U'@', U'@'},
        {U'[', U'['},
        {U'a', U'a'},
        {U'1', U'1'},
        {U'\u00C4', U'\u00E4'},
        {U'\u00D7', U'\u00D7'} /* multiplication sign between letters */,
        {U'\u00DE', U'\u00FE'},
        {U'\u00DF', U'\u00DF'},
        {U'\u1E9E', U'\u00DF'},
        {U'\u0130', U'\u0069'} /* one code point, not "i" + combining dot */,
        {U'\u0131', U'\u0131'},
        {U'\u0100', U'\u0101'},
        {U'\u0101', U'\u0101'},
        {U'\u012E', U'\u012F'},
        {U'\u0178', U'\u00FF'},
        {U'\u01C4', U'\u01C6'},
        {U'\u01C5', U'\u01C6'},
        {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C2'},
        {U'\u0410', U'\u0430'},
        {U'\u042F', U'\u044F'},
        {U'\u10A0', U'\u2D00'},
        {U'\u2126', U'\u03C9'},
        {U'\u212A', U'\u006B'},
        {U'\u2160', U'\u2170'},
        {U'\uFF21', U'\uFF41'},
        {U'\U00010400', U'\U00010428'},
        {U'\U0001E900', U'\U0001E922'},
        {U'\uFFFD', U'\uFFFD'},
        {U'\U0010FFFF', U'\U0010FFFF'},
        {0x110000, 0x110000},
    };
    for (auto [gross, klein] : faelle) {
        EXPECT_EQ(kleinZeichen(gross), klein) << std::hex << static_cast<unsigned>(gross);
    }
}

TEST(Klein, WandeltBuchstabenUndLaesstUngueltigeBytes) {
    EXPECT_EQ(klein("MSEdgeHTM"), "msedgehtm");
    EXPECT_EQ(klein("\xC3\x84RGER \xC4\xB0STANBUL"), "\xC3\xA4rger istanbul");
    EXPECT_EQ(klein("A\xFF"
                    "B\xC3"),
              "a\xFF"
              "b\xC3");
}

struct GleichFall {
    const char* a;
    const char* b;
    bool gleich;
};

TEST(GleichOhneGross, Tabelle) {
    const GleichFall faelle[] = {
        {"", "", true},
        {"URL", "url", true},
        {"uRl", "UrL", true},
        {"url", "urls", false},
        {"\xC3\x96L", "\xC3\xB6l", true},  // Öl
        {"\xCE\xA3", "\xCF\x83", true},    // Σ σ
        {"\xCE\xA3", "\xCF\x82", false},   // Σ ς: lower-casing is not case folding
        {"\xC4\xB0", "i", true},           // İ
        {"\xC4\xB1", "I", false},          // ı
        {"K", "\xE2\x84\xAA", true},       // Kelvin sign
        {"a\xFF", "A\xFF", true},
        {"a\xFF", "a\xFE", false},          // different invalid bytes stay different
        {"a\xFF", "a\xEF\xBF\xBD", false},  // an invalid byte is not U+FFFD itself
    };
    for (const auto& f : faelle)
        EXPECT_EQ(gleichOhneGross(f.a, f.b), f.gleich) << f.a << " / " << f.b;
}

TEST(IstLeerraum, GenauDieWhiteSpaceEigenschaft) {
    const char32_t leer[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                             0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    const char32_t nicht[] = {0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,
                              0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0xFFFD, U'a'};
    for (char32_t c : leer) EXPECT_TRUE(istLeerraum(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : nicht) EXPECT_FALSE(istLeerraum(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Trimmen, Tabelle) {
    const std::pair<std::string, std::string> faelle[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\r\n\"C:\\Program Files\\x.exe\" --a\r\n", "\"C:\\Program Files\\x.exe\" --a"},
        {"\xC2\xA0\xE3\x80\x80"
         "x\xE2\x80\xA8",
         "x"},  // NBSP, ideographic space, line separator
        {"\xE2\x80\x8B"
         "x",
         "\xE2\x80\x8B"
         "x"},  // zero-width space is not white space
        {" \xFF ", "\xFF"},
        {"\xC2 ", "\xC2"},  // a broken sequence is text, not space
    };
    for (const auto& [ein, aus] : faelle) EXPECT_EQ(trimmen(ein), aus) << ein;
}

// The letters' neighbours in the code table ('@' '[' '`' '{') and every byte beyond ASCII stay.
TEST(Ascii, NurBuchstabenWechselnDieGroesse) {
    const std::pair<std::string_view, std::string_view> gleich[] = {
        {"", ""},         {"C:", "c:"},       {"UNC", "unc"},
        {".EXE", ".exe"}, {"HtTpS", "https"}, {"a1-", "A1-"},
    };
    for (const auto& [a, b] : gleich) EXPECT_TRUE(gleichAsciiOhneGross(a, b)) << a;
    const std::pair<std::string_view, std::string_view> ungleich[] = {
        {"@", "`"}, {"[", "{"}, {"\xC3\x84", "\xC3\xA4"}, {"exe", ".exe"}, {"exe", "ex"},
    };
    for (const auto& [a, b] : ungleich) EXPECT_FALSE(gleichAsciiOhneGross(a, b)) << a;
    static_assert(asciiGross('z') == 'Z' && asciiGross('{') == '{' && asciiKlein(U'Z') == U'z');
    static_assert(asciiKlein('\xC4') == '\xC4' && !istAsciiBuchstabe('\xE4') &&
                  istAsciiBuchstabe(U'q'));
}

TEST(Enthaelt, Bytegenau) {
    EXPECT_TRUE(enthaelt("C:\\Program Files\\Google\\Chrome", "Google"));
    EXPECT_FALSE(enthaelt("C:\\Program Files\\Google\\Chrome", "google"));
    EXPECT_TRUE(enthaelt("abc", ""));
    EXPECT_TRUE(enthaelt("abc", "abc"));
    EXPECT_FALSE(enthaelt("ab", "abc"));
    EXPECT_FALSE(enthaelt("", "a"));
}

}  // namespace
}  // namespace quendrel::text
