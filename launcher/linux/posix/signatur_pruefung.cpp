// The check of a signature through BearSSL.
#include "signatur_pruefung.h"

#include <bearssl.h>

namespace quendrel::posix {

bool signaturGueltig(const DienstSchluessel& schluessel, std::string_view nachricht,
                     const Signatur& signatur) {
    unsigned char hash[br_sha256_SIZE];
    br_sha256_context sha;
    br_sha256_init(&sha);
    br_sha256_update(&sha, nachricht.data(), nachricht.size());
    br_sha256_out(&sha, hash);

    // BearSSL takes the point through a pointer to changeable bytes; it only reads them.
    DienstSchluessel punkt = schluessel;
    const br_ec_public_key oeffentlich{BR_EC_secp256r1, punkt.data(), punkt.size()};
    // BearSSL's code for P-256 alone; the generic one would bring every curve along.
    return br_ecdsa_i31_vrfy_raw(&br_ec_p256_m31, hash, sizeof hash, &oeffentlich, signatur.data(),
                                 signatur.size()) == 1;
}

}  // namespace quendrel::posix
