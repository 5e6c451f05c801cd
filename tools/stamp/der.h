// Just enough of DER and BER to change a signature's unsigned attributes: element headers (tag and
// length) read and written, and the content of an object identifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ergebnis.h"
#include "system.h"

namespace quendrel::stempel::der {

// The tags the tool walks through or writes; all have the one-byte form.
inline constexpr unsigned char kOid = 0x06;
inline constexpr unsigned char kOktette = 0x04;   // OCTET STRING
inline constexpr unsigned char kFolge = 0x30;     // SEQUENCE, constructed
inline constexpr unsigned char kMenge = 0x31;     // SET, constructed
inline constexpr unsigned char kKontext0 = 0xA0;  // [0], constructed
inline constexpr unsigned char kKontext1 = 0xA1;  // [1], constructed
inline constexpr std::size_t kGroessterKopf = 6;  // a tag, 0x84 and four length bytes

struct Kopf {
    unsigned char tag = 0;
    std::uint64_t kopf = 0;    // the header's bytes: the tag and the length
    std::uint64_t inhalt = 0;  // the content's bytes
    std::uint64_t laenge() const { return kopf + inhalt; }
};

// The header of the element that `bytes` begins with (at least its header, or all of `platz` when
// that is shorter), the whole element within `platz` bytes. Lengths are read in short and long
// form, the long form also with more bytes than needed, as BER allows. Fails, saying why, on a
// tag of more than one byte, on the indefinite length (0x80, whose end only a walk through the
// content finds), on a length of more than four bytes, on a header cut short and on an element
// longer than `platz`.
Ergebnis<Kopf> kopfLesen(std::string_view bytes, std::uint64_t platz);

// The header of an element with `tag` and `inhalt` bytes of content, its length in the shortest
// form, as DER writes it: one byte below 128, else 0x81 to 0x88 and that many bytes.
Bytes kopf(unsigned char tag, std::uint64_t inhalt);

// The whole element: header and content.
Bytes element(unsigned char tag, std::string_view inhalt);

// The content of the OBJECT IDENTIFIER with these arcs, at least two: the first two in one number
// (40 × first + second), each number in base 128, most significant group first, the high bit set
// on every byte but a number's last.
Bytes oidInhalt(std::span<const std::uint32_t> boegen);

}  // namespace quendrel::stempel::der
