// The Linux launcher image: the ELF header, program and section headers checked to lie within the
// file, hostile values refused, a cut-off image refused as incomplete, and stamping by appending.
#include <gtest/gtest.h>

#include <limits>

#include "elf.h"
#include "elfbild.h"
#include "ersatzbild_und_ordner.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

using test::abschnittkopf;
using test::elfbild;
using test::kElfGroesse;
using test::kShoff;
using test::mitWert;
using test::programmkopf;
using test::stempeln;

// The largest 64-bit value. Set into offset and size fields, it makes offset plus size run past
// 2^64: an offset of kMax - 15 with 32 bytes ends at 2^64 + 16, which in 64-bit arithmetic wraps
// to 16 and would look as if it lay inside the file. Likewise kMax / 32 sections of 64 bytes need
// nearly 2^65 bytes, so the multiplication overflows before any offset is added.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// One row of the table: a whole file image and what the check must say of it. The name becomes
// part of the gtest case name, so it has to be unique and made of letters and digits.
struct ElfFall {
    const char* name;
    std::string bytes;
    const char* grund;  // nullptr: a complete Linux program image; else a part of the refusal
};

// gtest finds this by argument-dependent lookup and prints the name for a failing case; without it
// the output would be a dump of the struct's raw bytes.
void PrintTo(const ElfFall& fall, std::ostream* os) { *os << fall.name; }

class ElfbildPruefen : public ::testing::TestWithParam<ElfFall> {};

TEST_P(ElfbildPruefen, KoepfeSegmenteUndAbschnitteImBild) {
    const auto ergebnis = elfbildPruefen(TextQuelle(GetParam().bytes));
    // This has to be an ASSERT: if an image meant to be valid is refused, grund is nullptr, and
    // the else branch below would hand that null to find().
    ASSERT_EQ(ergebnis.ok(), !GetParam().grund) << ergebnis.fehler();
    if (ergebnis) {
        EXPECT_EQ(ergebnis->art, Bildart::elf);
    } else {
        // A substring is enough, so a row can give only the part it is about, such as the byte
        // range.
        EXPECT_NE(ergebnis.fehler().find(GetParam().grund), std::string::npos) << ergebnis.fehler();
    }
}

// The first `groesse` bytes of the valid image. The headers that remain still state the full
// layout, and this mismatch is what the check has to notice.
std::string abgeschnitten(std::size_t groesse) { return elfbild().substr(0, groesse); }

// The section count kept in section 0, as for more than 65279 sections.
std::string zahlInAbschnittNull(std::uint64_t anzahl) {
    // Offset 60 is e_shnum, two bytes wide; zero there sends the reader to sh_size of section 0,
    // at 32 in that header, for the real count. With 4 the image means the same as before; with 5
    // the table would end at 576 + 5 * 64 = 896, past the 832 bytes there are.
    return mitWert(mitWert(elfbild(), 60, 0, 2), abschnittkopf(0) + 32, anzahl);
}

// A section table of 3000 entries, more than one piece of reading holds, counted in section 0;
// section 2500 has `groesse` bytes of file data at 0x100.
std::string vieleAbschnitte(std::uint64_t groesse) {
    // The four headers of the base image are its last bytes, so 2996 zeroed headers appended
    // directly continue the table. A zeroed header has type SHT_NULL and claims no file data, so
    // only section 2500 can make a difference.
    std::string bild = zahlInAbschnittNull(3000) + std::string((3000 - 4) * 64, '\0');
    // Type 1 is SHT_PROGBITS, a section with bytes in the file. Left at type 0, its offset and
    // size would count for nothing.
    bild = mitWert(bild, abschnittkopf(2500) + 4, 1, 4);
    bild = mitWert(bild, abschnittkopf(2500) + 24, 0x100);
    // The file is 576 + 3000 * 64 = 192576 bytes long. A size of 0x100 ends at byte 512, inside
    // it; 0x100000 ends at 1048832, far outside.
    return mitWert(bild, abschnittkopf(2500) + 32, groesse);
}

// The beginning shared by the refusals of cut-off images. The byte number follows directly, so the
// tests further down can append their own and compare from the start of the message.
constexpr const char* kUnvollstaendig = "an incomplete Linux program image: the file ends at byte ";

// Nearly every row starts from the valid image and changes as little as it can, so that one check
// alone decides. The plain numbers given to mitWert are offsets in the ELF header: 4 class, 5 byte
// order, 6 version, 16 type, 18 machine, 32 e_phoff, 40 e_shoff, 52 e_ehsize, 54 e_phentsize, 56
// e_phnum, 58 e_shentsize, 60 e_shnum. In a program header, 8 is the file offset, 32 the size in
// the file, 40 the size in memory; in a section header, 4 is the type, 24 the offset, 32 the size.
// Zeroing e_shoff takes the section table out, so a shorter file can still be complete.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, ElfbildPruefen,
    ::testing::Values(
        // Its .bss lies past the end of the file, its PT_GNU_STACK is empty.
        ElfFall{"gueltig", elfbild(), nullptr},
        ElfFall{"mitAltemBlock", elfbild() + "\n#QAVR-ZIEL#{\"url\":\"u\"}#QAVR-ENDE#\n", nullptr},
        ElfFall{"ohneAbschnittstabelle", mitWert(abgeschnitten(kShoff), 40, 0), nullptr},
        ElfFall{"abschnittZahlInAbschnittNull", zahlInAbschnittNull(4), nullptr},
        ElfFall{"vieleAbschnitte", vieleAbschnitte(0x100), nullptr},
        ElfFall{"leeresSegmentIrgendwo", mitWert(elfbild(), programmkopf(2) + 8, kMax), nullptr},
        ElfFall{"unbenutztesSegmentIrgendwo",
                mitWert(mitWert(elfbild(), programmkopf(1), 0, 4), programmkopf(1) + 8, kMax),
                nullptr},
        ElfFall{"nurLoadHatHoechstensSoVielImSpeicher", mitWert(elfbild(), programmkopf(1) + 40, 0),
                nullptr},

        // Cut off anywhere: each part named with where it lies.
        ElfFall{"nurMagie",
                "\x7F"
                "ELF",
                "the file ends at byte 4, within the ELF header (bytes 0 to 64)"},
        ElfFall{"imElfKopf", abgeschnitten(63), "within the ELF header (bytes 0 to 64)"},
        ElfFall{"inDenProgrammkoepfen", abgeschnitten(100),
                "ends at byte 100, within the program header table (bytes 64 to 232)"},
        ElfFall{"imLoadSegment", mitWert(abgeschnitten(0x1F0), 40, 0),
                "ends at byte 496, within segment 0 (bytes 0 to 512)"},
        ElfFall{"vorDerAbschnittstabelle", abgeschnitten(0x220),
                "ends at byte 544, within the section header table (bytes 576 to 832)"},
        ElfFall{"inDerAbschnittstabelle", abgeschnitten(kElfGroesse - 1),
                "ends at byte 831, within the section header table (bytes 576 to 832)"},
        ElfFall{"abschnittUeberDasEnde", mitWert(elfbild(), abschnittkopf(3) + 32, 0x1000),
                "ends at byte 832, within section 3 (bytes 512 to 4608)"},
        ElfFall{"einerVonVielenAbschnittenUeberDasEnde", vieleAbschnitte(0x100000),
                "within section 2500 (bytes 256 to 1048832)"},
        ElfFall{"abschnittZahlInAbschnittNullZuGross", zahlInAbschnittNull(5),
                "within the section header table (bytes 576 to 896)"},
        ElfFall{"abschnittZahlOhneAbschnittNull", mitWert(abgeschnitten(kShoff + 10), 60, 0, 2),
                "within section header 0 (bytes 576 to 640)"},

        // Other programs.
        ElfFall{"keinElf", std::string(600, 'x'), "not a Linux program image (no ELF magic)"},
        ElfFall{"klasse32", mitWert(elfbild(), 4, 1, 1), "(ELF class 1: a 32-bit program)"},
        ElfFall{"klasseUnbekannt", mitWert(elfbild(), 4, 0, 1), "(ELF class 0)"},
        ElfFall{"bigEndian", mitWert(elfbild(), 5, 2, 1), "(big-endian)"},
        ElfFall{"versionNull", mitWert(elfbild(), 6, 0, 1), "(ELF version 0)"},
        ElfFall{"objektdatei", mitWert(elfbild(), 16, 1, 2),
                "(ELF type 1, neither an executable nor a shared object)"},
        ElfFall{"aarch64", mitWert(elfbild(), 18, 183, 2), "(machine 183, not x86-64)"},
        ElfFall{"keineProgrammkoepfe", mitWert(elfbild(), 56, 0, 2),
                "(no program headers: nothing to run)"},
        ElfFall{"pnXnum", mitWert(elfbild(), 56, 0xFFFF, 2), "e_phnum is PN_XNUM"},

        // Hostile values: wrong sizes, offsets past the end, ends beyond 2^64.
        ElfFall{"ehsizeZuKlein", mitWert(elfbild(), 52, 52, 2),
                "e_ehsize is 52, less than the 64 bytes"},
        ElfFall{"ehsizeUeberDasEnde", mitWert(elfbild(), 52, 0xFFFF, 2),
                "within the ELF header (bytes 0 to 65535)"},
        ElfFall{"phentsizeFalsch", mitWert(elfbild(), 54, 32, 2),
                "e_phentsize is 32, not the 56 bytes"},
        ElfFall{"phoffHinterDemEnde", mitWert(elfbild(), 32, 0x10000),
                "within the program header table (bytes 65536 to 65704)"},
        ElfFall{"phoffUeberlauf", mitWert(elfbild(), 32, kMax - 8),
                "the program header table at offset 18446744073709551607 with 168 bytes ends "
                "beyond 2^64"},
        ElfFall{"segmentHinterDemEnde", mitWert(elfbild(), programmkopf(1) + 8, 0x10000),
                "within segment 1 (bytes 65536 to 65568)"},
        ElfFall{"segmentUeberlauf", mitWert(elfbild(), programmkopf(1) + 8, kMax - 15),
                "segment 1 at offset 18446744073709551600 with 32 bytes ends beyond 2^64"},
        ElfFall{"segmentGroesseUeberlauf",
                mitWert(mitWert(elfbild(), programmkopf(1) + 32, kMax), programmkopf(1) + 40, kMax),
                "segment 1 at offset 384 with 18446744073709551615 bytes ends beyond 2^64"},
        ElfFall{"loadMehrImBildAlsImSpeicher", mitWert(elfbild(), programmkopf(0) + 40, 0x100),
                "segment 0 (PT_LOAD) has 512 bytes in the file but only 256 in memory"},
        ElfFall{"shentsizeFalsch", mitWert(elfbild(), 58, 40, 2),
                "e_shentsize is 40, not the 64 bytes"},
        ElfFall{"shoffHinterDemEnde", mitWert(elfbild(), 40, 0x10000),
                "within the section header table (bytes 65536 to 65792)"},
        ElfFall{"abschnittUeberlauf",
                mitWert(mitWert(elfbild(), abschnittkopf(1) + 24, kMax), abschnittkopf(1) + 32, 2),
                "section 1 at offset 18446744073709551615 with 2 bytes ends beyond 2^64"},
        ElfFall{"abschnittZahlUeberlauf", zahlInAbschnittNull(kMax / 32),
                "the section header table of 576460752303423487 entries ends beyond 2^64"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArtFall {
    const char* name;
    std::string bytes;
    const char* grund;  // nullptr: accepted
    // Compared only for accepted images; in refused rows the value is a filler.
    Bildart art;
};

void PrintTo(const ArtFall& fall, std::ostream* os) { *os << fall.name; }

class LauncherbildPruefen : public ::testing::TestWithParam<ArtFall> {};

TEST_P(LauncherbildPruefen, NachDenErstenBytes) {
    const auto ergebnis = launcherbildPruefen(TextQuelle(GetParam().bytes));
    ASSERT_EQ(ergebnis.ok(), !GetParam().grund) << ergebnis.fehler();
    if (ergebnis) {
        EXPECT_EQ(ergebnis->art, GetParam().art);
    } else {
        // The whole message is compared here, not a part, because the wording shows which of the
        // two checks the first bytes led to: an ELF magic with a bad class must get the Linux
        // refusal, an empty file the Windows one.
        EXPECT_EQ(ergebnis.fehler(), GetParam().grund);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, LauncherbildPruefen,
    ::testing::Values(
        ArtFall{"windows", test::programmbild(), nullptr, Bildart::pe},
        ArtFall{"linux", elfbild(), nullptr, Bildart::elf},
        // Anything else is refused as a Windows image would be, with that message.
        ArtFall{"keinesVonBeiden", std::string(600, 'x'),
                "not a Windows program image (no MZ header)", Bildart::pe},
        ArtFall{"leer", "", "not a Windows program image (no MZ header)", Bildart::pe},
        ArtFall{"elf32", mitWert(elfbild(), 4, 1, 1),
                "not a Linux program image for x86-64 (ELF class 1: a 32-bit program)",
                Bildart::elf}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElfStempeln, HaengtAnUndErsetztAltenBlock) {
    const std::string bild = elfbild();
    // The first address is long and has a pin, so its block is longer than the one that replaces
    // it. Leftover bytes of the old block would show in the comparison below.
    const auto erst = stempeln(bild, Ziel{"https://alt.example/mit/langem/pfad",
                                          "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="});
    ASSERT_TRUE(erst) << erst.fehler();
    // Equality with image plus block also proves that stamping changes no byte of the ELF headers
    // or contents.
    EXPECT_EQ(*erst, bild + *endBlock(Ziel{"https://alt.example/mit/langem/pfad",
                                           "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="}));
    const auto dann = stempeln(*erst, Ziel{"https://neu.example", ""});
    ASSERT_TRUE(dann) << dann.fehler();
    EXPECT_EQ(*dann, bild + *endBlock(Ziel{"https://neu.example", ""}));
    // Stamping the same target again must give the same bytes, neither a second block nor an extra
    // line feed.
    EXPECT_EQ(*stempeln(*dann, Ziel{"https://neu.example", ""}), *dann);
}

TEST(ElfStempeln, LehntAbgeschnittenesBildAb) {
    // 64 bytes is one section header: the file ends at 768 while the table claims to reach 832.
    const auto abgelehnt = stempeln(abgeschnitten(kElfGroesse - 64), Ziel{"https://a.example", ""});
    ASSERT_FALSE(abgelehnt);
    EXPECT_TRUE(abgelehnt.fehler().starts_with(kUnvollstaendig)) << abgelehnt.fehler();
}

// The real thing: this tool's own program, as the linker wrote it and as strip leaves it.
class EchtesElf : public test::MitOrdner {
protected:
    // The bytes of the built program, or of a stripped copy. strip writes to the case's own folder
    // with -o, so the program itself stays as built for other tests. It must be on the PATH, and
    // the quotes keep paths with spaces whole.
    std::string programm(bool gestrippt) {
        if (!gestrippt) return test::lesen(QUENDREL_STAMP_PROGRAMM);
        const auto ziel = ordner / "gestrippt";
        const std::string befehl =
            std::string("strip -o '") + ziel.string() + "' '" + QUENDREL_STAMP_PROGRAMM + "'";
        EXPECT_EQ(std::system(befehl.c_str()), 0) << befehl;
        return test::lesen(ziel);
    }
};

TEST_F(EchtesElf, GanzAngenommenAbgeschnittenAbgelehnt) {
    for (const bool gestrippt : {false, true}) {
        const std::string bild = programm(gestrippt);
        // Above 4096 bytes a quarter of the file is more than 1000, so the cuts below are all
        // different and all shorter than the file.
        ASSERT_GT(bild.size(), 4096u);
        const auto ganz = elfbildPruefen(TextQuelle(bild));
        EXPECT_TRUE(ganz) << gestrippt << ": " << ganz.fehler();
        // The last cut lacks a single byte. It is refused only because some checked part reaches
        // the very end of the file, which in linked programs is usually the section header table.
        for (const std::size_t ende : {std::size_t{1000}, bild.size() / 4, bild.size() / 2,
                                       bild.size() - 64, bild.size() - 1}) {
            const auto abgelehnt =
                elfbildPruefen(TextQuelle(std::string_view(bild).substr(0, ende)));
            ASSERT_FALSE(abgelehnt) << gestrippt << ": " << ende;
            // The part named after "within" depends on how the program was linked, so the
            // comparison stops before it and fixes only the byte where the file ends.
            EXPECT_TRUE(abgelehnt.fehler().starts_with(kUnvollstaendig + std::to_string(ende) +
                                                       ", within "))
                << abgelehnt.fehler();
        }
    }
}

}  // namespace
}  // namespace quendrel::stempel
