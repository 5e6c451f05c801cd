// A signed launcher: the certificate table that the image's security directory names, and the
// tail block kept inside the signature of its last entry, so that stamping leaves the Authenticode
// signature valid, also on a Windows that checks the table strictly.
//
// The signature's hash covers the whole file except the CheckSum field, the security directory
// entry and the certificate table itself. Bytes appended behind the table would be hashed (and
// break the signature); bytes inside the table are not. Bytes behind an entry's PKCS#7 blob,
// though, make the file count as unsigned where EnableCertPaddingCheck is set. So the block goes
// into the blob, as an unsigned attribute of its last SignerInfo (where timestamps and nested
// signatures go), which the signature's digest does not cover either. The attribute is the last
// element of each element around it, so the block is the last bytes of the blob, and behind at
// most 7 zero bytes of alignment the last bytes of the file, where the launcher reads it.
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

// The object identifier of the attribute that holds the block:
// 1.2.840.113556.1.8000.2554.23915.13316.41342.18709.38195.13100992.10130292, under the arc
// that Microsoft leaves to anyone who derives the rest from a GUID of their own, here
// 5d6b3404-a17e-4915-9533-c7e7c09a9374 (its hex digits taken 4, 4, 4, 4, 4, 6 and 6 at a time).
// Every arc fits in 32 bits, as CryptoAPI reads them.
inline constexpr std::uint32_t kBlockAttribut[] = {
    1, 2, 840, 113556, 1, 8000, 2554, 23915, 13316, 41342, 18709, 38195, 13100992, 10130292};

// The attribute as it is written: SEQUENCE { that OID, SET { OCTET STRING `block` } }.
Bytes blockAttribut(std::string_view block);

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
// holds no PKCS#7 signature, or whose padding holds anything but zero bytes and a tail block (as
// the tool wrote it there before it wrote it into the signature).
Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(const Quelle& bild,
                                                                    const Bildkopf& kopf);
// The end of `bild` without the tail block that is its last line, looked for from `ab` on; the
// file's end when there is none. Only a block as long as the launcher can read counts.
Ergebnis<std::uint64_t> ohneEndBlockEnde(const Quelle& bild, std::uint64_t ab);

// The signed image with `block` in the attribute above, placed last among the unsigned attributes
// of the last entry's last SignerInfo (made when it has none); an attribute of ours already there,
// wherever it stands, is dropped, every other one kept as it is, and so is any padding behind the
// blob (zeros, a block written there before). Only the lengths of the elements around the
// attribute change, each in its shortest form, then the entry's length, padded with zeros to a
// multiple of 8, the table's size and the checksum, computed over the whole new file, read piece
// by piece. Refuses a signature that is no PKCS#7 SignedData the tool can walk, and a block that
// would end up beyond the last 4096 bytes of the file.
Ergebnis<Plan> inZertifikatstabelle(const Quelle& bild, const Zertifikatstabelle& tabelle,
                                    std::string_view block);

}  // namespace quendrel::stempel
