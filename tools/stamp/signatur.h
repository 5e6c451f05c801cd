// A signed launcher: the certificate table that the image's security directory names, and the
// tail block kept inside it, so that stamping leaves the Authenticode signature valid.
//
// The signature's hash covers the whole file except the CheckSum field, the security directory
// entry and the certificate table itself. Bytes appended behind the table would be hashed (and
// break the signature); bytes inside the table are not. So the block becomes padding behind the
// PKCS#7 blob of the table's last entry, and only the three unhashed places change: that entry's
// length, the directory's size and the checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ergebnis.h"
#include "system.h"

namespace quendrel::stempel {

// Where stamping writes in a signed image; all offsets are file offsets.
struct Zertifikatstabelle {
    std::size_t verzeichnis = 0;     // the security directory entry: table offset, then size
    std::size_t pruefsumme = 0;      // the optional header's CheckSum field
    std::size_t anfang = 0;          // the table; it ends at the end of the file
    std::size_t letzterEintrag = 0;  // the table's last WIN_CERTIFICATE
    std::size_t signaturEnde = 0;    // the end of that entry's PKCS#7 blob; padding follows
};

// The certificate table of `bild`, nothing for an image without one (unsigned, or no Windows
// program image at all), or the reason
// it cannot be stamped: a table that is not at the end of the file, that runs out of range or
// out of alignment, whose entry lengths do not add up to its size, whose last entry holds no
// PKCS#7 signature, or whose padding holds anything but zero bytes and a tail block.
Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(std::string_view bild);

// The image checksum: the sum of the file's 16-bit little-endian words, each carry folded back
// in, with the CheckSum field (at `pruefsummeStelle`) taken as zero; plus the file's length.
std::uint32_t pePruefsumme(std::string_view bild, std::size_t pruefsummeStelle);

// The signed image with `block` as the last bytes of its last certificate entry, after zero
// bytes that keep the entry a multiple of 8 long; whatever padding was there before (an older
// block) is gone. Entry length, table size and checksum are updated.
Ergebnis<Bytes> inZertifikatstabelle(std::string_view bild, const Zertifikatstabelle& tabelle,
                                     std::string_view block);

}  // namespace quendrel::stempel
