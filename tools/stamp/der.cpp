// Element headers and object identifiers in DER and BER.
#include "der.h"

#include <string>

namespace quendrel::stempel::der {

namespace {

constexpr std::size_t kLaengeBytes = 4;  // a certificate table is smaller than 4 GiB

// Base 128, most significant group first, all but the last byte with the high bit set.
void basis128Anhaengen(Bytes& ziel, std::uint64_t zahl) {
    Bytes gruppen(1, static_cast<char>(zahl & 0x7F));
    for (zahl >>= 7; zahl > 0; zahl >>= 7) gruppen += static_cast<char>(0x80 | (zahl & 0x7F));
    ziel.append(gruppen.rbegin(), gruppen.rend());
}

}  // namespace

Ergebnis<Kopf> kopfLesen(std::string_view bytes, std::uint64_t platz) {
    bytes = bytes.substr(0, platz);
    if (bytes.size() < 2) return Fehler{"a header cut short"};
    Kopf kopf;
    kopf.tag = static_cast<unsigned char>(bytes[0]);
    if ((kopf.tag & 0x1F) == 0x1F) return Fehler{"a tag of more than one byte"};
    const auto erstes = static_cast<unsigned char>(bytes[1]);
    kopf.kopf = 2;
    kopf.inhalt = erstes;
    if (erstes == 0x80) {
        return Fehler{"an indefinite length (BER's 0x80), which the tool does not rewrite"};
    }
    if (erstes > 0x80) {
        const std::size_t stellen = erstes & 0x7F;
        if (stellen > kLaengeBytes) {
            return Fehler{"a length field of " + std::to_string(stellen) + " bytes"};
        }
        if (bytes.size() < 2 + stellen) return Fehler{"a header cut short"};
        kopf.inhalt = 0;
        for (std::size_t k = 0; k < stellen; ++k)
            kopf.inhalt = (kopf.inhalt << 8) | static_cast<unsigned char>(bytes[2 + k]);
        kopf.kopf += stellen;
    }
    if (kopf.inhalt > platz - kopf.kopf) {
        return Fehler{"a length of " + std::to_string(kopf.inhalt) + " with only " +
                      std::to_string(platz - kopf.kopf) + " bytes left for it"};
    }
    return kopf;
}

Bytes kopf(unsigned char tag, std::uint64_t inhalt) {
    Bytes kopf(1, static_cast<char>(tag));
    if (inhalt < 0x80) return kopf + static_cast<char>(inhalt);
    Bytes laenge;
    for (; inhalt > 0; inhalt >>= 8)
        laenge.insert(laenge.begin(), static_cast<char>(inhalt & 0xFF));
    kopf += static_cast<char>(0x80 | laenge.size());
    return kopf + laenge;
}

Bytes element(unsigned char tag, std::string_view inhalt) {
    return kopf(tag, inhalt.size()) + Bytes(inhalt);
}

Bytes oidInhalt(std::span<const std::uint32_t> boegen) {
    Bytes inhalt;
    if (boegen.size() < 2) return inhalt;
    basis128Anhaengen(inhalt, std::uint64_t{40} * boegen[0] + boegen[1]);
    for (const auto bogen : boegen.subspan(2)) basis128Anhaengen(inhalt, bogen);
    return inhalt;
}

}  // namespace quendrel::stempel::der
