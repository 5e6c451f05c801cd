// The logo as data: the PNG sizes taken from the built-in icon file, and what a damaged or
// hostile icon directory gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "symbole.h"

namespace quendrel {
namespace {

using symbole::PngBild;

// PNG numbers are big-endian, so the highest byte goes first: k = 0 shifts by 24 bits, k = 3 by
// none, and 13 becomes 00 00 00 0D. The icon's own fields are little-endian and use leBytes
// instead.
std::string beBytes(std::uint32_t wert) {
    std::string r(4, '\0');
    for (int k = 0; k < 4; ++k) r[k] = static_cast<char>((wert >> (8 * (3 - k))) & 0xFF);
    return r;
}

// The start of a PNG: signature, IHDR with width and height, then a few bytes of the rest.
std::string png(std::uint32_t breite, std::uint32_t hoehe) {
    // The explicit lengths matter: without the 5, the string would end at the first zero byte. The
    // length field lands at offset 8, "IHDR" at 12, the width at 16 and the height at 20; the
    // header data ends at 29. "CRC!" is only filler, no real checksum.
    return std::string("\x89PNG\r\n\x1a\n", 8) + beBytes(13) + "IHDR" + beBytes(breite) +
           beBytes(hoehe) + std::string("\x08\x06\0\0\0", 5) + "CRC!" + "IEND";
}

// One image for ico(). A value other than 0 in the last two fields goes into the directory entry
// only; the bytes are still appended whole, so an entry can lie about its image.
struct Bild {
    std::string bytes;
    std::uint32_t anfang = 0;  // 0: right after the directory and the images before it
    std::uint32_t laenge = 0;  // 0: the bytes' length
};

// An icon file with one directory entry per image; the images follow the directory.
std::string ico(const std::vector<Bild>& bilder, std::uint32_t anzahl = UINT32_MAX) {
    // UINT32_MAX stands for the true number of images. Another value changes the count in the
    // header alone, not the number of entries written.
    std::string kopf =
        leBytes(0, 2) + leBytes(1, 2) + leBytes(anzahl == UINT32_MAX ? bilder.size() : anzahl, 2);
    std::string daten;
    // The images start behind the 6-byte header and 16 bytes per entry: with two images the first
    // lies at 38 and, being 37 bytes long, puts the second at 75.
    std::uint32_t stelle = static_cast<std::uint32_t>(6 + 16 * bilder.size());
    for (const Bild& b : bilder) {
        const std::uint32_t laenge = b.laenge ? b.laenge : b.bytes.size();
        // Each entry claims 32 by 32 pixels, whatever the image holds, so a size other than 32 in
        // a result can only come from the PNG itself.
        kopf += std::string("\x20\x20\0\0", 4) + leBytes(1, 2) + leBytes(32, 2) + leBytes(laenge) +
                leBytes(b.anfang ? b.anfang : stelle);
        daten += b.bytes;
        // Advances by the real length, not the claimed one, so a false entry does not shift the
        // images after it.
        stelle += b.bytes.size();
    }
    return kopf + daten;
}

std::vector<std::uint32_t> groessen(const std::vector<PngBild>& bilder) {
    std::vector<std::uint32_t> r;
    for (const PngBild& b : bilder) r.push_back(b.groesse);
    return r;
}

TEST(Symbole, DasEingebauteSymbolGibtDieSiebenGroessen) {
    const std::string_view datei = symbole::eingebautesIco();
    const auto bilder = symbole::pngBilder(datei);
    EXPECT_EQ(groessen(bilder), (std::vector<std::uint32_t>{16, 24, 32, 48, 64, 128, 256}));
    for (const PngBild& b : bilder) {
        SCOPED_TRACE(b.groesse);
        // The results are views into the file, not copies; both ends must lie inside it before the
        // bytes are read below.
        ASSERT_GE(b.bytes.data(), datei.data());
        ASSERT_LE(b.bytes.data() + b.bytes.size(), datei.data() + datei.size());
        // A PNG ends with an empty IEND chunk of 4 bytes length, 4 type and 4 checksum, so the
        // type starts 8 bytes before the end.
        EXPECT_EQ(b.bytes.substr(b.bytes.size() - 8, 4), "IEND") << "the whole image";
        EXPECT_EQ(beLesen(b.bytes, 16, 4), b.groesse);
    }
}

TEST(Symbole, DieZeichnungIstDasLogo) {
    const std::string_view svg = symbole::eingebautesSvg();
    EXPECT_EQ(svg.substr(0, 5), "<?xml");
    EXPECT_NE(svg.find("Quendrel logo, full detail"), std::string_view::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(Symbole, BeschaedigteVerzeichnisse) {
    const std::string p16 = png(16, 16), p32 = png(32, 32);
    const std::string gut = ico({{p16}, {p32}});
    std::string keinSymbol = gut;
    // Bytes 2 and 3 hold the file type, 1 for icons, low byte first.
    keinSymbol[2] = 2;  // a cursor file
    std::string reserviert = gut;
    reserviert[0] = 1;
    std::string ohneIhdr = p32;
    // Offset 12 is the type of the first chunk, behind the 8-byte signature and the 4-byte length.
    ohneIhdr.replace(12, 4, "IDAT");
    std::string ihdrLaenge = p32;
    ihdrLaenge.replace(8, 4, beBytes(14));

    struct Fall {
        const char* name;
        std::string datei;
        std::vector<std::uint32_t> groessen;
    };
    // A bad header or directory gives no images; a bad entry costs only its own image. The cut
    // directory has 37 of its 38 bytes. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits,
    // which would look like a valid end. The images cut to 23 and 28 bytes are followed directly
    // by the next one, so the entry's length must be the limit, not the file's end.
    const Fall faelle[] = {
        {"two images", gut, {16, 32}},
        {"empty file", "", {}},
        {"header cut off", gut.substr(0, 5), {}},
        {"no images", ico({}), {}},
        {"not an icon", keinSymbol, {}},
        {"reserved field set", reserviert, {}},
        {"directory cut off", gut.substr(0, 6 + 16 + 15), {}},
        {"more entries than the directory holds", ico({{p16}, {p32}}, 3).substr(0, 6 + 32), {}},
        {"image past the end", ico({{p16}, {p32, 0, 200}}), {16}},
        {"image wraps around the end of 32 bits", ico({{p16, 0xFFFFFFF0, 0x20}, {p32}}), {32}},
        {"image cut within its header", ico({{p16.substr(0, 23)}, {p32}}), {32}},
        {"image one byte short of its header", ico({{p16.substr(0, 28)}, {p32}}), {32}},
        {"an old bitmap image", ico({{leBytes(40) + std::string(36, '\0')}, {p32}}), {32}},
        {"no IHDR first", ico({{ohneIhdr}, {p16}}), {16}},
        {"IHDR of another length", ico({{ihdrLaenge}, {p16}}), {16}},
        {"not square", ico({{png(32, 16)}, {p16}}), {16}},
        {"no pixels", ico({{png(0, 0)}, {p16}}), {16}},
        {"the same size twice", ico({{p16}, {png(16, 16) + "zwei"}, {p32}}), {16, 32}},
        {"the image's own size counts", ico({{png(48, 48)}}), {48}},
        {"large", ico({{png(1024, 1024)}}), {1024}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(groessen(symbole::pngBilder(fall.datei)), fall.groessen);
    }
}

TEST(Symbole, DasErsteBildEinerGroesseMitSeinenBytes) {
    const std::string erstes = png(16, 16) + "eins";
    // The two images of size 16 differ only in their last bytes, which show which one was kept.
    // The file needs a name here because the results point into it.
    const std::string datei = ico({{png(24, 24)}, {erstes}, {png(16, 16) + "zwei"}});
    const auto bilder = symbole::pngBilder(datei);
    // The order is the file's, not sorted by size; the assertion also guards the index below.
    ASSERT_EQ(groessen(bilder), (std::vector<std::uint32_t>{24, 16}));
    EXPECT_EQ(bilder[1].bytes, erstes);
}

}  // namespace
}  // namespace quendrel
