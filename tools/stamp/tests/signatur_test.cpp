// Stamping a signed image: the block inside the certificate table, the signed bytes untouched,
// re-stamping, the checksum, and the refusal of tables that cannot safely be changed.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "aufruf.h"
#include "bild.h"
#include "der.h"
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
// at the end and tiled by entries of 8-byte multiples, passing the strict check, the entries
// before the last one unchanged, the block the last bytes before the zeros of alignment, the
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
    EXPECT_EQ(strengGeprueft(gestempelt), "");
    const auto ohneNullen = gestempelt.substr(0, gestempelt.find_last_not_of('\0') + 1);
    EXPECT_TRUE(ohneNullen.ends_with(*endBlock(ziel)));
    EXPECT_LT(gestempelt.size() - ohneNullen.size(), 8u);
    EXPECT_EQ(leLesen(gestempelt, kPruefsumme, 4), pePruefsumme(gestempelt, kPruefsumme));
    const auto ziel2 = gelesen(gestempelt);
    ASSERT_TRUE(ziel2);
    EXPECT_EQ(ziel2->URL, ziel.URL);
    EXPECT_EQ(ziel2->Pin, ziel.Pin);
}

// The last entry's blob: behind the 8 bytes of its header, as long as its DER header says.
std::string letzterBlob(const std::string& bild, std::size_t letzterEintrag) {
    const std::string_view blob = std::string_view(bild).substr(letzterEintrag + 8);
    return std::string(blob.substr(0, der::kopfLesen(blob, blob.size())->laenge()));
}

const std::string kAlterBlock = *endBlock(Ziel{"https://alt.example/lang/lang/lang", kZiel.Pin});

// A signature before and after stamping: the attributes of the SignerInfo before, and the ones
// after, which are the block's attribute last behind the others in their order. Since the fixture
// writes every length in its shortest form, as the tool does, equal bytes mean that the tool
// changed nothing but the attributes and the lengths around them.
struct AttributFall {
    const char* name;
    std::size_t fuellung;  // the size of the signature, and so the width of its lengths
    std::vector<std::string> vorher;
    Ziel ziel;
    std::vector<std::string> nachher;
};

void PrintTo(const AttributFall& fall, std::ostream* os) { *os << fall.name; }

class AttributStempeln : public ::testing::TestWithParam<AttributFall> {};

TEST_P(AttributStempeln, NurAttributeUndLaengenAendernSich) {
    const auto& fall = GetParam();
    const std::string signiert = signiertesBild({eintrag(signatur(fall.fuellung, fall.vorher))});
    const auto gestempelt = stempeln(signiert, fall.ziel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    pruefeGestempelt(signiert, *gestempelt, fall.ziel, kTabelle);
    EXPECT_EQ(letzterBlob(*gestempelt, kTabelle), signatur(fall.fuellung, fall.nachher));
}

const std::string kBlock = *endBlock(kZiel);
const std::string kKurzerBlock = *endBlock(Ziel{"https://k.example", ""});
const Ziel kKurz{"https://k.example", ""};
// A URL that makes the attribute 128 bytes or more: the SignerInfo's length needs a second byte.
const Ziel kLang{"https://lang.example.org/" + std::string(150, 'p'), kZiel.Pin};

INSTANTIATE_TEST_SUITE_P(
    Tabelle, AttributStempeln,
    ::testing::Values(
        AttributFall{"ohneAttribute", 1500, {}, kZiel, {blockAttribut(kBlock)}},
        // Lengths in one byte (below 128) that need two, and two that need three.
        AttributFall{"kurzeLaengenWachsen", 1, {}, kZiel, {blockAttribut(kBlock)}},
        AttributFall{"kurzWirdLang", 1, {}, kLang, {blockAttribut(*endBlock(kLang))}},
        AttributFall{"0x81Wird0x82", 100, {}, kLang, {blockAttribut(*endBlock(kLang))}},
        AttributFall{"0x82Wird0x83", 65535 - 170, {}, kZiel, {blockAttribut(kBlock)}},
        AttributFall{"fremdeBleibenVorn",
                     600,
                     {fremdesAttribut(30), fremdesAttribut(300)},
                     kZiel,
                     {fremdesAttribut(30), fremdesAttribut(300), blockAttribut(kBlock)}},
        AttributFall{"unseresWirdErsetzt",
                     600,
                     {fremdesAttribut(30), blockAttribut(kAlterBlock)},
                     kKurz,
                     {fremdesAttribut(30), blockAttribut(kKurzerBlock)}},
        // A tool that encodes the signature anew sorts the SET by its elements' bytes.
        AttributFall{"unseresVornWirdLetztes",
                     600,
                     {blockAttribut(kAlterBlock), fremdesAttribut(30), fremdesAttribut(2)},
                     kZiel,
                     {fremdesAttribut(30), fremdesAttribut(2), blockAttribut(kBlock)}},
        AttributFall{"unseresZweimal",
                     600,
                     {blockAttribut(kAlterBlock), fremdesAttribut(30), blockAttribut(kBlock)},
                     kKurz,
                     {fremdesAttribut(30), blockAttribut(kKurzerBlock)}},
        AttributFall{"nurUnseresWirdKleiner",
                     300,
                     {blockAttribut(*endBlock(kLang))},
                     kKurz,
                     {blockAttribut(kKurzerBlock)}},
        // An attribute that is not even a SEQUENCE led by an OID is someone else's too.
        AttributFall{"fremdesOhneOid",
                     600,
                     {der::element(der::kFolge, der::element(0x02, "\x05")),
                      der::element(der::kOktette, "x")},
                     kZiel,
                     {der::element(der::kFolge, der::element(0x02, "\x05")),
                      der::element(der::kOktette, "x"), blockAttribut(kBlock)}}),
    [](const auto& info) { return std::string(info.param.name); });

class SigniertStempeln : public ::testing::TestWithParam<std::size_t> {};

// Signatures of every length modulo 8, so that every amount of alignment padding occurs.
TEST_P(SigniertStempeln, JedeFuellung) {
    const std::string signiert = signiertesBild({eintrag(pkcs7(GetParam()))});
    const auto gestempelt = stempeln(signiert, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    pruefeGestempelt(signiert, *gestempelt, kZiel, kTabelle);
}

INSTANTIATE_TEST_SUITE_P(BlobLaengen, SigniertStempeln, ::testing::Range<std::size_t>(1500, 1508));

TEST(SigniertStempeln, NeuStempelnErsetztDenBlock) {
    const std::string signiert = signiertesBild({eintrag(pkcs7(1501))});
    const Ziel lang{"https://lang.example.org/mit/einem/recht/langen/pfad", kZiel.Pin};
    const auto direktKurz = stempeln(signiert, kKurz);
    const auto direktLang = stempeln(signiert, lang);
    ASSERT_TRUE(direktKurz && direktLang);

    // Shrinking and growing the entry: the same bytes as stamping the signed original directly.
    const auto geschrumpft = stempeln(*direktLang, kKurz);
    ASSERT_TRUE(geschrumpft) << geschrumpft.fehler();
    EXPECT_EQ(*geschrumpft, *direktKurz);
    const auto gewachsen = stempeln(*geschrumpft, lang);
    ASSERT_TRUE(gewachsen) << gewachsen.fehler();
    EXPECT_EQ(*gewachsen, *direktLang);
    pruefeGestempelt(signiert, *gewachsen, lang, kTabelle);
    EXPECT_EQ(*stempeln(*gewachsen, lang), *gewachsen);
}

// An entry whose padding ends in `polster`, after the zeros that keep its length a multiple of 8.
std::string eintragMitPolster(const std::string& blob, const std::string& polster) {
    std::string e = eintrag(
        blob + std::string((8 - (8 + blob.size() + polster.size()) % 8) % 8, '\0') + polster);
    return e;
}

TEST(SigniertStempeln, AlterBlockHinterDerSignaturZiehtInsAttribut) {
    // Stamped by an older version: the block as padding behind the blob, which fails the strict
    // check.
    const std::string signiert = signiertesBild({eintrag(pkcs7(1501))});
    const std::string alt = signiertesBild({eintragMitPolster(pkcs7(1501), kAlterBlock)});
    EXPECT_NE(strengGeprueft(alt), "");
    EXPECT_EQ(strengGeprueft(signiert), "");
    const auto gestempelt = stempeln(alt, kZiel);
    ASSERT_TRUE(gestempelt) << gestempelt.fehler();
    EXPECT_EQ(*gestempelt, *stempeln(signiert, kZiel));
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

TEST(SigniertStempeln, BlockMitNullenMussInsFensterPassen) {
    // A block whose start marker is the window's first byte fits unsigned; signed, it fits only
    // where no zero of alignment follows it. Across eight signature sizes both occur.
    const std::string rahmen = *endBlock(Ziel{"https://", ""});
    const Ziel randvoll{"https://" + std::string(kEndeFenster + 1 - rahmen.size(), 'a'), ""};
    ASSERT_EQ(endBlock(randvoll)->size(), kEndeFenster + 1);
    int gepasst = 0;
    int abgelehnt = 0;
    for (std::size_t laenge = 1500; laenge < 1508; ++laenge) {
        const auto gestempelt = stempeln(signiertesBild({eintrag(signatur(laenge))}), randvoll);
        if (gestempelt) {
            ++gepasst;
            EXPECT_TRUE(gestempelt->ends_with(*endBlock(randvoll)));
            EXPECT_EQ(gelesen(*gestempelt)->URL, randvoll.URL);
            continue;
        }
        ++abgelehnt;
        EXPECT_NE(gestempelt.fehler().find("tail block too long by "), std::string::npos)
            << gestempelt.fehler();
        EXPECT_NE(gestempelt.fehler().find("zero bytes of alignment follow the block"),
                  std::string::npos)
            << gestempelt.fehler();
    }
    EXPECT_EQ(gepasst, 1);
    EXPECT_EQ(abgelehnt, 7);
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

// A signature the tool cannot walk to its last SignerInfo: refused, saying where and why.
struct SignaturFall {
    const char* name;
    std::string blob;
    const char* meldung;  // part of the expected message
};

void PrintTo(const SignaturFall& fall, std::ostream* os) { *os << fall.name; }

class KaputteSignatur : public ::testing::TestWithParam<SignaturFall> {};

TEST_P(KaputteSignatur, WirdAbgelehnt) {
    const std::string bild = signiertesBild({eintrag(GetParam().blob)});
    const auto gestempelt = stempeln(bild, kZiel);
    ASSERT_FALSE(gestempelt);
    EXPECT_NE(gestempelt.fehler().find(GetParam().meldung), std::string::npos)
        << gestempelt.fehler();
    EXPECT_NE(gestempelt.fehler().find("damaged certificate table: "), std::string::npos)
        << gestempelt.fehler();
}

// ContentInfo { signedData, [0] SignedData { `inhalt` } }.
std::string mitSignedData(const std::string& inhalt) {
    return der::element(der::kFolge,
                        der::element(der::kOid, der::oidInhalt(kSignedData)) +
                            der::element(der::kKontext0, der::element(der::kFolge, inhalt)));
}

const std::string kVorSignerInfos = der::element(0x02, "\x01") + der::element(der::kMenge, "");
constexpr std::uint32_t kEnvelopedData[] = {1, 2, 840, 113549, 1, 7, 3};

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KaputteSignatur,
    ::testing::Values(
        SignaturFall{"keinSignedData", inhaltsInfo(600, signerInfo(), kEnvelopedData),
                     "is no PKCS#7 SignedData"},
        SignaturFall{"typFehlt", der::element(der::kFolge, der::element(der::kKontext0, "")),
                     "is no PKCS#7 SignedData"},
        SignaturFall{
            "ohneKontext0",
            der::element(der::kFolge, der::element(der::kOid, der::oidInhalt(kSignedData)) +
                                          der::element(der::kKontext1, "")),
            "does not end in the content [0]"},
        SignaturFall{"ohneSignerInfos", mitSignedData(kVorSignerInfos + der::element(0x02, "\x01")),
                     "does not end in the SET of SignerInfos"},
        SignaturFall{"leereSignerInfos", inhaltsInfo(600, ""), "does not end in a SignerInfo"},
        SignaturFall{"unbestimmteLaenge",
                     mitSignedData(kVorSignerInfos + "\x30\x80" + der::element(0x04, "abc") +
                                   std::string(2, '\0') + der::element(der::kMenge, signerInfo())),
                     "has an indefinite length (BER's 0x80)"},
        SignaturFall{"mehrbyteTag",
                     mitSignedData(kVorSignerInfos + std::string("\x3F\x81\x01\x00", 4) +
                                   der::element(der::kMenge, signerInfo())),
                     "has a tag of more than one byte"},
        SignaturFall{
            "kindZuLang",
            inhaltsInfo(600, der::element(der::kFolge, der::element(0x02, "\x01") + "\x04\x7F"
                                                                                    "abc")),
            "has a length of 127 with only 3 bytes left for it"},
        SignaturFall{"attributUnbestimmt",
                     inhaltsInfo(600, signerInfo({std::string("\x30\x80\x00\x00", 4)})),
                     "has an indefinite length"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KaputteSignatur, JedesByteVerdorbenAbgelehntOderStrengRichtig) {
    // Whatever byte of a signature is changed, stamping refuses it or writes a file that passes
    // the strict check with the block read back and the signed bytes as they were: never a
    // half-changed signature, never a read beyond the table.
    const std::string blob = signatur(40, {fremdesAttribut(5), blockAttribut(kAlterBlock)});
    const std::string signiert = signiertesBild({eintrag(blob)});
    for (std::size_t k = 0; k < blob.size(); ++k) {
        for (const unsigned char wert : {0x00, 0x01, 0x7F, 0x80, 0x81, 0x84, 0xFF}) {
            std::string bild = signiert;
            bild[kTabelle + 8 + k] = static_cast<char>(wert);
            const auto gestempelt = stempeln(bild, kZiel);
            if (!gestempelt) continue;
            ASSERT_EQ(strengGeprueft(*gestempelt), "") << k << " " << int{wert};
            ASSERT_EQ(signiertesGut(*gestempelt), signiertesGut(bild)) << k << " " << int{wert};
            ASSERT_EQ(gelesen(*gestempelt).value_or(Ziel{}).URL, kZiel.URL)
                << k << " " << int{wert};
        }
    }
}

// --show reads the block in both places, the launcher's window over the file's end finding it in
// the signature as behind it.
class SigniertZeigen : public MitOrdner {};

TEST_F(SigniertZeigen, BeideOrteDesBlocks) {
    const std::string signiert = signiertesBild({eintrag(pkcs7(1501))});
    const std::string alt = signiertesBild({eintragMitPolster(pkcs7(1501), kAlterBlock)});
    const auto datei = (ordner / "Quendrel.exe").string();
    for (const auto& [bild, url] :
         {std::pair{alt, "https://alt.example/lang/lang/lang"},
          std::pair{*stempeln(signiert, kZiel), "https://chat.example.org"}}) {
        schreiben(datei, bild);
        std::ostringstream aus, fehler;
        EXPECT_EQ(stempelAufruf({"--show", datei}, aus, fehler), 0) << fehler.str();
        EXPECT_EQ(aus.str(), "url: \"" + std::string(url) + "\"\npin: \"" + kZiel.Pin +
                                 "\"\nservice keys: none\n");
    }
}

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
