// Signatures made by OpenSSL and what every check of them must say (scripts/signatur_vektoren.py):
// one table for every system layer, so that CNG and BearSSL cannot come to differ.
#pragma once

#include <string>
#include <vector>

#include "system.h"

namespace quendrel::test {

struct SignaturVektor {
    const char* fall;
    DienstSchluessel schluessel;
    Bytes nachricht;
    Signatur signatur;
    bool gilt;
};

inline const std::vector<SignaturVektor>& signaturVektoren() {
    static const std::vector<SignaturVektor> vektoren = {
#include "signatur_vektoren.inc"
    };
    return vektoren;
}

}  // namespace quendrel::test
