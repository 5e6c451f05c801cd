// Element headers and object identifiers: read in every form the tool meets, written in the
// shortest, and read back as written.
#include "der.h"

#include <gtest/gtest.h>

#include <string>

namespace quendrel::stempel::der {
namespace {

struct KopfFall {
    const char* name;
    std::string bytes;
    std::uint64_t platz;
    unsigned char tag;
    std::uint64_t kopf;
    std::uint64_t inhalt;
};

void PrintTo(const KopfFall& fall, std::ostream* os) { *os << fall.name; }

class KopfLesen : public ::testing::TestWithParam<KopfFall> {};

TEST_P(KopfLesen, TagUndLaengen) {
    const auto& fall = GetParam();
    const auto kopf = kopfLesen(fall.bytes, fall.platz);
    ASSERT_TRUE(kopf) << kopf.fehler();
    EXPECT_EQ(kopf->tag, fall.tag);
    EXPECT_EQ(kopf->kopf, fall.kopf);
    EXPECT_EQ(kopf->inhalt, fall.inhalt);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KopfLesen,
    ::testing::Values(
        KopfFall{"leer", std::string("\x05\x00", 2), 2, 0x05, 2, 0},
        KopfFall{"kurz", "\x30\x7F", 200, 0x30, 2, 127},
        KopfFall{"einByte", "\x30\x81\x80", 200, 0x30, 3, 128},
        KopfFall{"zweiBytes", std::string("\xA1\x82\x01\x00", 4), 300, 0xA1, 4, 256},
        KopfFall{"dreiBytes", std::string("\x31\x83\x01\x00\x00", 5), 0x10005, 0x31, 5, 0x10000},
        KopfFall{"vierBytes", std::string("\x04\x84\x01\x00\x00\x00", 6), 0x1000006, 0x04, 6,
                 0x1000000},
        // BER allows more length bytes than needed; DER does not, the reader does.
        KopfFall{"ueberlang", std::string("\x30\x82\x00\x05", 4), 9, 0x30, 4, 5},
        KopfFall{"genauPassend", "\x30\x03", 5, 0x30, 2, 3},
        // Only the header need be given, not the content.
        KopfFall{"nurDerKopf", std::string("\x30\x82\x10\x00", 4), 0x1004, 0x30, 4, 0x1000}),
    [](const auto& info) { return std::string(info.param.name); });

struct FehlerFall {
    const char* name;
    std::string bytes;
    std::uint64_t platz;
    const char* meldung;
};

void PrintTo(const FehlerFall& fall, std::ostream* os) { *os << fall.name; }

class KopfAbgelehnt : public ::testing::TestWithParam<FehlerFall> {};

TEST_P(KopfAbgelehnt, SagtWarum) {
    const auto kopf = kopfLesen(GetParam().bytes, GetParam().platz);
    ASSERT_FALSE(kopf);
    EXPECT_EQ(kopf.fehler(), GetParam().meldung);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KopfAbgelehnt,
    ::testing::Values(
        FehlerFall{"nichts", "", 0, "a header cut short"},
        FehlerFall{"nurTag", "\x30", 1, "a header cut short"},
        FehlerFall{"platzKleinerAlsBytes", "\x30\x00", 1, "a header cut short"},
        FehlerFall{"laengeAbgeschnitten", "\x30\x82\x01", 3, "a header cut short"},
        FehlerFall{"unbestimmt", std::string("\x30\x80\x00\x00", 4), 4,
                   "an indefinite length (BER's 0x80), which the tool does not rewrite"},
        FehlerFall{"fuenfLaengenBytes", std::string("\x30\x85\x01\x00\x00\x00\x00", 7), 100,
                   "a length field of 5 bytes"},
        FehlerFall{"mehrbyteTag", std::string("\x1F\x81\x01\x00", 4), 4,
                   "a tag of more than one byte"},
        FehlerFall{"zuLang", "\x30\x05", 6, "a length of 5 with only 4 bytes left for it"},
        FehlerFall{"riesig", "\x30\x84\xFF\xFF\xFF\xFF", 100,
                   "a length of 4294967295 with only 94 bytes left for it"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SchreibFall {
    std::uint64_t inhalt;
    std::string kopf;  // after the tag
};

class KopfSchreiben : public ::testing::TestWithParam<SchreibFall> {};

TEST_P(KopfSchreiben, KuerzesteFormUndZurueck) {
    const auto& fall = GetParam();
    const Bytes geschrieben = kopf(0x30, fall.inhalt);
    EXPECT_EQ(geschrieben, "\x30" + fall.kopf);
    if (fall.inhalt > 0xFFFFFFFF) return;  // beyond what the reader takes
    const auto gelesen = kopfLesen(geschrieben, geschrieben.size() + fall.inhalt);
    ASSERT_TRUE(gelesen) << gelesen.fehler();
    EXPECT_EQ(gelesen->kopf, geschrieben.size());
    EXPECT_EQ(gelesen->inhalt, fall.inhalt);
}

// Every step where the length takes one more byte.
INSTANTIATE_TEST_SUITE_P(
    Grenzen, KopfSchreiben,
    ::testing::Values(SchreibFall{0, std::string(1, '\0')}, SchreibFall{127, "\x7F"},
                      SchreibFall{128, "\x81\x80"}, SchreibFall{255, "\x81\xFF"},
                      SchreibFall{256, std::string("\x82\x01\x00", 3)},
                      SchreibFall{65535, "\x82\xFF\xFF"},
                      SchreibFall{65536, std::string("\x83\x01\x00\x00", 4)},
                      SchreibFall{0xFFFFFF, "\x83\xFF\xFF\xFF"},
                      SchreibFall{0x1000000, std::string("\x84\x01\x00\x00\x00", 5)},
                      SchreibFall{0xFFFFFFFF, "\x84\xFF\xFF\xFF\xFF"},
                      SchreibFall{0x100000000, std::string("\x85\x01\x00\x00\x00\x00", 6)}));

TEST(Element, KopfUndInhalt) {
    EXPECT_EQ(element(0x04, "abc"),
              "\x04\x03"
              "abc");
    const std::string lang(200, 'x');
    EXPECT_EQ(element(0x04, lang), "\x04\x81\xC8" + lang);
}

struct OidFall {
    const char* name;
    std::vector<std::uint32_t> boegen;
    std::string inhalt;
};

void PrintTo(const OidFall& fall, std::ostream* os) { *os << fall.name; }

class Oid : public ::testing::TestWithParam<OidFall> {};

TEST_P(Oid, Inhalt) { EXPECT_EQ(oidInhalt(GetParam().boegen), GetParam().inhalt); }

// The encodings as published for well-known identifiers, and arcs at the edges of base 128.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Oid,
    ::testing::Values(
        OidFall{"signedData", {1, 2, 840, 113549, 1, 7, 2}, "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02"},
        OidFall{"sha256", {2, 16, 840, 1, 101, 3, 4, 2, 1}, "\x60\x86\x48\x01\x65\x03\x04\x02\x01"},
        OidFall{"ersteZweiUeber127", {2, 999, 3}, "\x88\x37\x03"},
        OidFall{"grenzen",
                {1, 2, 127, 128, 16383, 16384},
                std::string("\x2A\x7F\x81\x00\xFF\x7F\x81\x80\x00", 9)},
        OidFall{"gross", {1, 2, 0xFFFFFFFF}, "\x2A\x8F\xFF\xFF\xFF\x7F"},
        OidFall{"nurEinBogen", {1}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel::stempel::der
