// The logo as data.
#include "symbole.h"

#include <algorithm>
#include <cstddef>

#include "bytes.h"

// The assembler copies the files' bytes verbatim into the read-only data; nothing converts or
// compresses them.
// clang-format off
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl quendrel_linux_ico\n"
    ".globl quendrel_linux_ico_groesse\n"
    ".globl quendrel_linux_svg\n"
    ".globl quendrel_linux_svg_groesse\n"
    "quendrel_linux_ico:\n"
    ".incbin \"" QUENDREL_ICO_DATEI "\"\n"
    "quendrel_linux_ico_ende:\n"
    ".balign 16\n"
    "quendrel_linux_svg:\n"
    ".incbin \"" QUENDREL_SVG_DATEI "\"\n"
    "quendrel_linux_svg_ende:\n"
    ".balign 16\n"
    "quendrel_linux_ico_groesse:\n"
    ".quad quendrel_linux_ico_ende - quendrel_linux_ico\n"
    "quendrel_linux_svg_groesse:\n"
    ".quad quendrel_linux_svg_ende - quendrel_linux_svg\n"
    ".popsection\n");
// clang-format on

extern "C" const char quendrel_linux_ico[];
extern "C" const unsigned long long quendrel_linux_ico_groesse;
extern "C" const char quendrel_linux_svg[];
extern "C" const unsigned long long quendrel_linux_svg_groesse;

namespace quendrel::symbole {
namespace {

// The file header (reserved 0, type 1 = icon, count) and one 16-byte directory entry per image.
constexpr std::size_t kKopf = 6;
constexpr std::size_t kEintrag = 16;

// A PNG begins with its signature and then the IHDR chunk (length 13), whose data begin with
// width and height, each four bytes, most significant first.
constexpr std::string_view kPngSignatur("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kIhdrEnde = 8 + 4 + 4 + 13;

// The image's square size from its own header, or 0 when it is no PNG or not square.
std::uint32_t pngGroesse(std::string_view png) {
    if (png.size() < kIhdrEnde || png.substr(0, 8) != kPngSignatur) return 0;
    if (beLesen(png, 8, 4) != 13 || png.substr(12, 4) != "IHDR") return 0;
    const std::uint32_t breite = beLesen(png, 16, 4), hoehe = beLesen(png, 20, 4);
    return breite == hoehe ? breite : 0;
}

}  // namespace

std::vector<PngBild> pngBilder(std::string_view ico) {
    if (ico.size() < kKopf || leLesen(ico, 0, 2) != 0 || leLesen(ico, 2, 2) != 1) return {};
    const std::size_t anzahl = leLesen(ico, 4, 2);
    if (ico.size() < kKopf + anzahl * kEintrag) return {};

    std::vector<PngBild> bilder;
    for (std::size_t i = 0; i < anzahl; ++i) {
        const std::size_t e = kKopf + i * kEintrag;
        const std::uint64_t laenge = leLesen(ico, e + 8, 4), anfang = leLesen(ico, e + 12, 4);
        if (anfang + laenge > ico.size()) continue;
        const std::string_view png = ico.substr(anfang, laenge);
        const std::uint32_t groesse = pngGroesse(png);
        const bool schonDa = std::any_of(bilder.begin(), bilder.end(),
                                         [&](const PngBild& b) { return b.groesse == groesse; });
        if (groesse != 0 && !schonDa) bilder.push_back({groesse, png});
    }
    return bilder;
}

std::string_view eingebautesIco() {
    return {quendrel_linux_ico, static_cast<std::size_t>(quendrel_linux_ico_groesse)};
}

std::string_view eingebautesSvg() {
    return {quendrel_linux_svg, static_cast<std::size_t>(quendrel_linux_svg_groesse)};
}

}  // namespace quendrel::symbole
