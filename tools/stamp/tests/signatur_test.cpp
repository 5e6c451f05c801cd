// Stamping a signed image: the block inside the certificate table, the signed bytes untouched,
// re-stamping, the checksum, and the refusal of tables that cannot safely be changed.
#include <gtest/gtest.h>

#include <functional>

#include "bild.h"
#include "ersatzbild_und_ordner.h"
#include "signatur.h"
#include "signiert.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

using namespace test;

const Ziel kZiel{"https://chat.example.org", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="};

// The launcher's view through its own reader.
std::optional<Ziel> gelesen(const std::string& datei) { return endBlockLesen(datei); }

// Checks everything a signed, stamped file must be: the signed bytes as before, the table still
// at the end and tiled by entries of 8-byte multiples, the block the file's last bytes, the
// checksum right.
void pruefeGestempelt(const std::string& signiert, const std::string& gestempelt, const Ziel& ziel,
                      std::size_t letzterEintrag) {
    EXPECT_EQ(signiertesGut(gestempelt), signiertesGut(signiert));
    EXPECT_EQ(leLesen(gestempelt, kVerzeichnis, 4), kTabelle);
    EXPECT_EQ(leLesen(gestempelt, kVerzeichnis + 4, 4), gestempelt.size() - kTabelle);
    EXPECT_EQ(gestempelt.substr(kTabelle, letzterEintrag - kTabelle),
              signiert.substr(kTabelle, letzterEintrag - kTabelle));
    const std::uint32_t laenge = leLesen(gestempelt, letzterEintrag, 4);
    EXPECT_EQ(letzterEintrag + laenge, gestempelt.size());
    EXPECT_EQ(laenge % 8, 0u);
    EXPECT_TRUE(gestempelt.ends_with(*endBlock(ziel)));
    EXPECT_EQ(leLesen(gestempelt, kPruefsumme, 4), pePruefsumme(gestempelt, kPruefsumme));
    const auto ziel2 = gelesen(gestempelt);
    ASSERT_TRUE(ziel2);
    EXPECT_EQ(ziel2->URL, ziel.URL);
    EXPECT_EQ(ziel2->Pin, ziel.Pin);
}

class SigniertStempeln : public ::testing::TestWithParam<std::size_t> {};

// Blobs of every length modulo 8, so that every amount of alignment padding occurs.
TEST_P(SigniertStempeln, BlockInDerTabelleSigniertesBleibt) {
    const std::string signiert = signiertesBild({eintrag(pkcs7(GetParam()))});
    const auto gestempelt = stempeln(signiert, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    pruefeGestempelt(signiert, *gestempelt, kZiel, kTabelle);
    // Right after the blob: zeros, then the block; nothing else.
    const std::size_t blobEnde = kTabelle + 8 + 4 + GetParam();
    EXPECT_EQ(gestempelt->substr(kTabelle + 4, blobEnde - kTabelle - 4),
              signiert.substr(kTabelle + 4, blobEnde - kTabelle - 4));
    const auto fuellung =
        gestempelt->substr(blobEnde, gestempelt->size() - blobEnde - endBlock(kZiel)->size());
    EXPECT_LT(fuellung.size(), 8u);
    EXPECT_EQ(fuellung, std::string(fuellung.size(), '\0'));
}

INSTANTIATE_TEST_SUITE_P(BlobLaengen, SigniertStempeln, ::testing::Range<std::size_t>(1500, 1508));

TEST(SigniertStempeln, NeuStempelnErsetztDenBlock) {
    const std::string signiert = signiertesBild({eintrag(pkcs7(1501))});
    const Ziel lang{"https://lang.example.org/mit/einem/recht/langen/pfad", kZiel.Pin};
    const Ziel kurz{"https://k.example", ""};
    const auto direktKurz = stempeln(signiert, kurz);
    const auto direktLang = stempeln(signiert, lang);
    ASSERT_TRUE(direktKurz && direktLang);

    // Shrinking and growing the entry: the same bytes as stamping the signed original directly.
    const auto geschrumpft = stempeln(*direktLang, kurz);
    ASSERT_TRUE(geschrumpft) << geschrumpft.fehler();
    EXPECT_EQ(*geschrumpft, *direktKurz);
    const auto gewachsen = stempeln(*geschrumpft, lang);
    ASSERT_TRUE(gewachsen) << gewachsen.fehler();
    EXPECT_EQ(*gewachsen, *direktLang);
    pruefeGestempelt(signiert, *gewachsen, lang, kTabelle);
    EXPECT_EQ(*stempeln(*gewachsen, lang), *gewachsen);
}

TEST(SigniertStempeln, NurDerLetzteEintragWaechst) {
    const std::string erster = eintrag(pkcs7(300));
    const std::string signiert = signiertesBild({erster, eintrag(pkcs7(1203))});
    const auto gestempelt = stempeln(signiert, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    pruefeGestempelt(signiert, *gestempelt, kZiel, kTabelle + erster.size());
}

TEST(SigniertStempeln, EintragslaengeOhneFuellungWieMancheSignierer) {
    // dwLength without the padding to the next boundary: the table still ends at the file's end.
    const std::string signiert = signiertesBild({eintrag(pkcs7(1501), 0x0200, 2, 8 + 4 + 1501)});
    const auto gestempelt = stempeln(signiert, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    pruefeGestempelt(signiert, *gestempelt, kZiel, kTabelle);
}

TEST(SigniertStempeln, UnsigniertMitEchtemKopfWirdAngehaengt) {
    const std::string unsigniert = signiertesBild({});
    const auto gestempelt = stempeln(unsigniert, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    EXPECT_EQ(*gestempelt, unsigniert + *endBlock(kZiel));
}

TEST(SigniertStempeln, KopfTeileFehlenHeisstUnsigniert) {
    // Headers cut short anywhere before the security directory: no table to read, no read
    // beyond the bytes given.
    const std::string signiert = signiertesBild({eintrag(pkcs7(100))});
    for (std::size_t laenge = 0; laenge < kVerzeichnis + 8; ++laenge) {
        const auto tabelle = zertifikatstabelleLesen(signiert.substr(0, laenge));
        ASSERT_TRUE(tabelle) << laenge;
        EXPECT_FALSE(*tabelle) << laenge;
    }
}

// A damaged or foreign table: refused, naming the problem.
struct KaputtFall {
    const char* name;
    std::function<void(std::string&)> beschaedigen;
    const char* meldung;  // part of the expected message
};

void PrintTo(const KaputtFall& fall, std::ostream* os) { *os << fall.name; }

class KaputteTabelle : public ::testing::TestWithParam<KaputtFall> {};

TEST_P(KaputteTabelle, WirdAbgelehnt) {
    std::string bild = signiertesBild({eintrag(pkcs7(700)), eintrag(pkcs7(1501))});
    GetParam().beschaedigen(bild);
    const auto tabelle = zertifikatstabelleLesen(bild);
    ASSERT_FALSE(tabelle);
    EXPECT_NE(tabelle.fehler().find(GetParam().meldung), std::string::npos) << tabelle.fehler();
    EXPECT_NE(tabelle.fehler().find("certificate table"), std::string::npos) << tabelle.fehler();
    EXPECT_FALSE(stempeln(bild, kZiel));
}

// An entry whose padding ends in `polster`, after the zeros that keep its length a multiple of 8.
std::string eintragMitPolster(const std::string& blob, const std::string& polster) {
    std::string e = eintrag(
        blob + std::string((8 - (8 + blob.size() + polster.size()) % 8) % 8, '\0') + polster);
    return e;
}

constexpr std::size_t kZweiter = kTabelle + 8 + 704;  // the second entry

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KaputteTabelle,
    ::testing::Values(
        KaputtFall{"nurGroesse", [](std::string& b) { leSchreiben(b, kVerzeichnis, 0); },
                   "security directory names"},
        KaputtFall{"nurStelle", [](std::string& b) { leSchreiben(b, kVerzeichnis + 4, 0); },
                   "security directory names"},
        KaputtFall{"nichtAmEnde",
                   [](std::string& b) { b += "\n#QAVR-ZIEL#{\"url\":\"u\"}#QAVR-ENDE#\n"; },
                   "is not at the end of the file"},
        KaputtFall{"hinterDemEnde",
                   [](std::string& b) {
                       leSchreiben(b, kVerzeichnis + 4, leLesen(b, kVerzeichnis + 4, 4) + 8);
                   },
                   "runs past the end"},
        KaputtFall{"riesigeStelle",
                   [](std::string& b) { leSchreiben(b, kVerzeichnis, 0xFFFFFFF8); },
                   "runs past the end"},
        KaputtFall{"imKopf",
                   [](std::string& b) {
                       leSchreiben(b, kVerzeichnis, 0x100);
                       leSchreiben(b, kVerzeichnis + 4, b.size() - 0x100);
                   },
                   "overlaps the image headers"},
        KaputtFall{"schiefeStelle",
                   [](std::string& b) {
                       b.insert(kTabelle, 4, '\0');
                       leSchreiben(b, kVerzeichnis, kTabelle + 4);
                   },
                   "not 8-byte aligned"},
        KaputtFall{"schiefeGroesse",
                   [](std::string& b) {
                       b.resize(b.size() - 4);
                       leSchreiben(b, kVerzeichnis + 4, leLesen(b, kVerzeichnis + 4, 4) - 4);
                   },
                   "not 8-byte aligned"},
        KaputtFall{"eintragZuKurz", [](std::string& b) { leSchreiben(b, kZweiter, 4); },
                   "has length 4"},
        KaputtFall{"eintragNull", [](std::string& b) { leSchreiben(b, kTabelle, 0); },
                   "has length 0"},
        KaputtFall{"eintragZuLang",
                   [](std::string& b) { leSchreiben(b, kZweiter, leLesen(b, kZweiter, 4) + 8); },
                   "does not fit"},
        KaputtFall{"ersterUeberdecktZweiten",
                   [](std::string& b) { leSchreiben(b, kTabelle, 712 + 8); }, "does not fit"},
        KaputtFall{"leererRestAmEnde",
                   [](std::string& b) {
                       b.append(8, '\0');
                       leSchreiben(b, kVerzeichnis + 4, leLesen(b, kVerzeichnis + 4, 4) + 8);
                   },
                   "has length 0"},
        KaputtFall{"keineSignatur", [](std::string& b) { b[kZweiter + 6] = 1; },
                   "no Authenticode signature (revision 512, type 1)"},
        KaputtFall{"alteRevision", [](std::string& b) { b[kZweiter + 5] = 1; },
                   "no Authenticode signature (revision 256"},
        KaputtFall{"keinDer", [](std::string& b) { b[kZweiter + 8] = 0x31; },
                   "not one DER element"},
        KaputtFall{"derZuLang", [](std::string& b) { b[kZweiter + 10] = 0x06; },
                   "not one DER element"},
        KaputtFall{"derUnbestimmteLaenge", [](std::string& b) { b[kZweiter + 9] = '\x80'; },
                   "not one DER element"},
        KaputtFall{"fremdeFuellung", [](std::string& b) { b[b.size() - 1] = 'x'; },
                   "unknown bytes follow the signature"},
        KaputtFall{"fremdesVorAltemBlock",
                   [](std::string& b) {
                       b = signiertesBild({eintrag(pkcs7(700)),
                                           eintragMitPolster(pkcs7(1501), "x" + *endBlock(kZiel))});
                   },
                   "unknown bytes follow the signature"}),
    [](const auto& info) { return std::string(info.param.name); });

// A launcher copied while another process still writes it: cut anywhere in its structure, it is
// refused as incomplete, whether signed or signed and stamped; whole, it passes.
struct SchnittFall {
    const char* name;
    bool gestempelt;
    std::size_t fehlend;  // bytes cut off the end when `schnitt` is 0
    std::size_t schnitt;  // the length it is cut to
    const char* teil;     // the part the message names
};

void PrintTo(const SchnittFall& fall, std::ostream* os) { *os << fall.name; }

class Abgeschnitten : public ::testing::TestWithParam<SchnittFall> {};

TEST_P(Abgeschnitten, WirdAlsUnvollstaendigAbgelehnt) {
    std::string bild = signiertesBild({eintrag(pkcs7(1501))});
    if (GetParam().gestempelt) bild = *stempeln(bild, kZiel);
    ASSERT_TRUE(programmbildPruefen(bild));
    const std::string kurz =
        bild.substr(0, GetParam().schnitt ? GetParam().schnitt : bild.size() - GetParam().fehlend);
    const auto geprueft = programmbildPruefen(kurz);
    ASSERT_FALSE(geprueft);
    EXPECT_NE(geprueft.fehler().find("an incomplete Windows program image: the file ends at byte " +
                                     std::to_string(kurz.size()) + ", within " + GetParam().teil),
              std::string::npos)
        << geprueft.fehler();
    const auto gestempelt = stempeln(kurz, kZiel);
    ASSERT_FALSE(gestempelt);
    EXPECT_EQ(gestempelt.fehler(), geprueft.fehler());
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Abgeschnitten,
    ::testing::Values(
        SchnittFall{"imDosKopf", false, 0, 0x30, "the DOS header"},
        SchnittFall{"inDerPeSignatur", false, 0, kPeStelle + 3, "the PE signature"},
        SchnittFall{"imCoffKopf", false, 0, kPeStelle + 10, "the COFF header"},
        SchnittFall{"imOptionalenKopf", false, 0, kOptional + 100,
                    "the optional header and the section table"},
        SchnittFall{"inDerAbschnittstabelle", false, 0, kAbschnittstabelle + 20,
                    "the optional header and the section table"},
        SchnittFall{"imAbschnitt", false, 0, 0x300,
                    "the raw data of section 1 \".text\" (bytes 512 to 1024)"},
        SchnittFall{"letztesByteDesAbschnitts", false, 0, kTabelle - 1,
                    "the raw data of section 1"},
        SchnittFall{"amAnfangDerZertifikatstabelle", false, 0, kTabelle,
                    "the certificate table (bytes 1024 to 2544)"},
        SchnittFall{"inDerSignatur", false, 0, kTabelle + 100, "the certificate table"},
        SchnittFall{"letztesByteDerTabelle", false, 1, 0, "the certificate table"},
        SchnittFall{"gestempeltImBlock", true, 10, 0, "the certificate table"},
        SchnittFall{"gestempeltInDerSignatur", true, 0, kTabelle + 8, "the certificate table"},
        SchnittFall{"gestempeltImAbschnitt", true, 0, 0x201, "the raw data of section 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Abgeschnitten, UnsigniertBisZumEndeDesLetztenAbschnitts) {
    // Unsigned, the block lies behind the last section: the image ends where that section ends.
    const std::string bild = signiertesBild({});
    EXPECT_TRUE(programmbildPruefen(bild));
    const auto gestempelt = stempeln(bild, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    EXPECT_TRUE(programmbildPruefen(*gestempelt));
    EXPECT_TRUE(stempeln(*gestempelt, kZiel));
    EXPECT_FALSE(programmbildPruefen(bild.substr(0, bild.size() - 1)));
}

struct SummenFall {
    const char* name;
    std::string bytes;
    std::size_t feld;
    std::uint32_t summe;
};

void PrintTo(const SummenFall& fall, std::ostream* os) { *os << fall.name; }

class Pruefsumme : public ::testing::TestWithParam<SummenFall> {};

TEST_P(Pruefsumme, WieDerLader) {
    EXPECT_EQ(pePruefsumme(GetParam().bytes, GetParam().feld), GetParam().summe);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Pruefsumme,
    ::testing::Values(SummenFall{"leer", "", 0, 0}, SummenFall{"einWort", "\x01\x02", 100, 0x0203},
                      SummenFall{"uebertragWirdEingerechnet", std::string("\xFF\xFF\x02\x00", 4),
                                 100, 0x0002 + 4},
                      SummenFall{"uebertragAmSchluss", std::string("\xFF\xFF\xFF\xFF\x01\x00", 6),
                                 100, 0x0001 + 6},
                      SummenFall{"ungeradeLaenge", "\x01\x02\x03", 100, 0x0204 + 3},
                      SummenFall{"feldZaehltAlsNull",
                                 std::string("\x01\x00\xAA\xBB\xCC\xDD\x02\x00", 8), 2, 3 + 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel::stempel
