// A small Linux program image for the tests: a real ELF64 header, three program headers and a
// section header table at the end of the file, as a linker lays them out.
#pragma once

#include <cstdint>
#include <string>

#include "bytes.h"

namespace quendrel::stempel::test {

// Where the parts lie. The PT_LOAD covers the headers and the code; the section data follows;
// the section header table ends the file.
inline constexpr std::size_t kPhoff = 64;  // 3 program headers of 56 bytes
inline constexpr std::size_t kShstrtab = 0x200;
inline constexpr std::size_t kShoff = 0x240;  // 4 section headers of 64 bytes
inline constexpr std::size_t kElfGroesse = kShoff + 4 * 64;

// The places of a program header's and a section header's fields.
inline constexpr std::size_t programmkopf(std::size_t nummer) { return kPhoff + 56 * nummer; }
inline constexpr std::size_t abschnittkopf(std::size_t nummer) { return kShoff + 64 * nummer; }

// Puts `wert` as `breite` (up to 8) little-endian bytes over those at `stelle`.
inline std::string mitWert(std::string bild, std::size_t stelle, std::uint64_t wert,
                           int breite = 8) {
    for (int k = 0; k < breite; ++k) bild[stelle + k] = static_cast<char>((wert >> (8 * k)) & 0xFF);
    return bild;
}

// Segment 0 PT_LOAD [0, 0x200) with 0x300 bytes in memory, segment 1 PT_NOTE [0x180, 0x1A0),
// segment 2 PT_GNU_STACK, empty; section 0 SHT_NULL, 1 .text [0x100, 0x200), 2 .bss (SHT_NOBITS,
// said to lie past the end of the file, as a .bss may), 3 .shstrtab [0x200, 0x240).
inline std::string elfbild() {
    std::string bild(kElfGroesse, '\0');
    bild.replace(0, 7,
                 std::string("\x7F"
                             "ELF\x02\x01\x01",
                             7));
    bild = mitWert(bild, 16, 3, 2);    // e_type ET_DYN
    bild = mitWert(bild, 18, 62, 2);   // e_machine EM_X86_64
    bild = mitWert(bild, 20, 1, 4);    // e_version
    bild = mitWert(bild, 24, 0x100);   // e_entry
    bild = mitWert(bild, 32, kPhoff);  // e_phoff
    bild = mitWert(bild, 40, kShoff);  // e_shoff
    bild = mitWert(bild, 52, 64, 2);   // e_ehsize
    bild = mitWert(bild, 54, 56, 2);   // e_phentsize
    bild = mitWert(bild, 56, 3, 2);    // e_phnum
    bild = mitWert(bild, 58, 64, 2);   // e_shentsize
    bild = mitWert(bild, 60, 4, 2);    // e_shnum
    bild = mitWert(bild, 62, 3, 2);    // e_shstrndx

    struct Segment {
        std::uint32_t typ;
        std::uint64_t stelle, datei, speicher;
    };
    const Segment segmente[] = {
        {1, 0, 0x200, 0x300}, {4, 0x180, 0x20, 0x20}, {0x6474E551, 0, 0, 0}};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t p = programmkopf(k);
        bild = mitWert(bild, p, segmente[k].typ, 4);
        bild = mitWert(bild, p + 8, segmente[k].stelle);
        bild = mitWert(bild, p + 32, segmente[k].datei);
        bild = mitWert(bild, p + 40, segmente[k].speicher);
    }

    struct Abschnitt {
        std::uint32_t typ;
        std::uint64_t stelle, groesse;
    };
    const Abschnitt abschnitte[] = {
        {0, 0, 0}, {1, 0x100, 0x100}, {8, kElfGroesse, 0x1000}, {3, kShstrtab, 0x40}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t s = abschnittkopf(k);
        bild = mitWert(bild, s + 4, abschnitte[k].typ, 4);
        bild = mitWert(bild, s + 24, abschnitte[k].stelle);
        bild = mitWert(bild, s + 32, abschnitte[k].groesse);
    }
    // Line feeds and '#' in the code, as real code holds them.
    bild.replace(0x100, 4, "\n#\n#");
    bild.replace(kShstrtab, 23, std::string("\0.text\0.bss\0.shstrtab\0", 23));
    return bild;
}

}  // namespace quendrel::stempel::test
