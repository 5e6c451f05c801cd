// The certificate pin: Base64 of the SHA-256 digest of the server's DER SubjectPublicKeyInfo.
#pragma once

#include <string>
#include <string_view>

#include "ergebnis.h"

namespace quendrel::stempel {

// Accepts only the canonical, padded Base64 of exactly 32 bytes.
Ergebnis<void> pinPruefen(std::string_view pin);

// The pin of an X.509 certificate (PEM or DER) or of a PEM public key, given the file's bytes.
Ergebnis<std::string> pinAusSchluessel(std::string_view material);

}  // namespace quendrel::stempel
