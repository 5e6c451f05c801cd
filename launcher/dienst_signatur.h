// The download service's signature over a record: what is signed, how the signature is written,
// and where a launcher keeps the service's public keys. A launcher built with keys opens only an
// address the service signed, so a code-signed download cannot be re-pointed by whoever holds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system.h"

namespace quendrel {

// Signatur and DienstSchluessel, as the system checks them, are in system.h.

inline constexpr std::size_t kSchluesselPlaetze = 2;  // two, so that a key can be rotated

// The image holds the marker, then the slots one after the other: the stamping tool finds the
// keys of a launcher by it. Nothing else in the image may hold these bytes.
inline constexpr std::size_t kSchluesselMarkeLaenge = 20;
struct SchluesselTabelle {
    char marke[kSchluesselMarkeLaenge];
    std::uint8_t plaetze[kSchluesselPlaetze][65];
};
static_assert(sizeof(SchluesselTabelle) == kSchluesselMarkeLaenge + kSchluesselPlaetze * 65);

// The launcher's own table (schluessel_tabelle.cpp).
extern const SchluesselTabelle kDienstSchluesselTabelle;

// The keys a launcher trusts: its table's slots that are not empty, in their order. None: the
// launcher ignores a record's signature.
using DienstSchluesselListe = std::vector<DienstSchluessel>;
DienstSchluesselListe schluesselAusTabelle(const SchluesselTabelle& tabelle);
inline DienstSchluesselListe eingebauteSchluessel() {
    return schluesselAusTabelle(kDienstSchluesselTabelle);
}

// The marker's bytes, spelled apart so that this text is no second copy of them: "#QAVR-SCHLUESSEL-1#"
// followed by one zero byte.
inline std::string schluesselMarke() {
    return std::string("#QAVR-SCHL") + "UESSEL-1#" + std::string(1, '\0');
}

// The bytes the service signs, made from the record as the launcher uses it (never from JSON
// text): "QUENDREL-ZIEL-1", a zero byte, then the URL and the pin, each after its length as four
// bytes little-endian. An empty pin has length 0, so a pin can be neither added nor dropped.
Bytes zielNachricht(std::string_view url, std::string_view pin);

// The signature from its one accepted spelling: padded Base64 of the 64 bytes, 88 characters,
// standard alphabet, unused bits zero. Anything else is no signature.
std::optional<Signatur> signaturLesen(std::string_view text);

// The same 64 bytes as that spelling.
std::string signaturText(const Signatur& signatur);

}  // namespace quendrel
