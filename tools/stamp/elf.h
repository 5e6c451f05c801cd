// A Linux launcher image: its ELF header, program headers and section headers, checked to lie
// within the file. Such an image is stamped as an unsigned Windows one is, by appending.
#pragma once

#include <string_view>

#include "bild.h"
#include "ergebnis.h"

namespace quendrel::stempel {

// The first four bytes of every ELF file.
inline constexpr std::string_view kElfMagie(
    "\x7F"
    "ELF",
    4);

// A 64-bit little-endian x86-64 executable (ET_EXEC or ET_DYN) whose ELF header, program header
// table, the file bytes of every segment, section header table and the file bytes of every
// section (but SHT_NOBITS) lie within the file. Refuses other ELF classes, byte orders, machines
// and file types; damaged headers (a wrong entry size, an end beyond 2^64, a PT_LOAD with more
// bytes in the file than in memory, no program headers or PN_XNUM of them); and as incomplete a
// file that ends within any of these, as a launcher copied while it was still being written does.
// Segments and sections are numbered from 0, as readelf numbers them.
Ergebnis<Bildkopf> elfbildPruefen(const Quelle& bild);

}  // namespace quendrel::stempel
