// The check of a signature through BearSSL, linked into the program from Debian's libbearssl-dev:
// no shared library more for the launcher to need, no cryptography of our own.
#pragma once

#include <string_view>

#include "system.h"

namespace quendrel::posix {

// ECDSA over P-256 with SHA-256; the signature as r and s, the key as an uncompressed point.
bool signaturGueltig(const DienstSchluessel& schluessel, std::string_view nachricht,
                     const Signatur& signatur);

}  // namespace quendrel::posix
