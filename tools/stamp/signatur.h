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

#include "bild.h"
#include "ergebnis.h"
#include "plan.h"
#include "system.h"

namespace quendrel::stempel {

// Where stamping writes in a signed image; all offsets are file offsets.
struct Zertifikatstabelle {
    std::uint64_t verzeichnis = 0;     // the security directory entry: table offset, then size
    std::uint64_t pruefsumme = 0;      // the optional header's CheckSum field
    std::uint64_t anfang = 0;          // the table; it ends at the end of the file
    std::uint64_t letzterEintrag = 0;  // the table's last WIN_CERTIFICATE
    std::uint64_t signaturEnde = 0;    // the end of that entry's PKCS#7 blob; padding follows
};

// The certificate table of `bild`, whose headers `kopf` holds, nothing for an image without one,
// or the reason it cannot be stamped: a table that is not at the end of the file, that runs out
// of range or out of alignment, whose entry lengths do not add up to its size, whose last entry
// holds no PKCS#7 signature, or whose padding holds anything but zero bytes and a tail block.
Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(const Quelle& bild,
                                                                    const Bildkopf& kopf);
// The end of `bild` without the tail block that is its last line, looked for from `ab` on; the
// file's end when there is none. Only a block as long as the launcher can read counts.
Ergebnis<std::uint64_t> ohneEndBlockEnde(const Quelle& bild, std::uint64_t ab);

// The signed image with `block` as the last bytes of its last certificate entry, after zero
// bytes that keep the entry a multiple of 8 long; whatever padding was there before (an older
// block) is gone. Entry length, table size and checksum are updated; the checksum is computed
// over the whole new file, read piece by piece.
Ergebnis<Plan> inZertifikatstabelle(const Quelle& bild, const Zertifikatstabelle& tabelle,
                                    std::string_view block);

}  // namespace quendrel::stempel
