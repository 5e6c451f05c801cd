// The download service's signature over a record, as the tool handles it: made with the
// service's private key, or taken as made elsewhere, and checked against the public keys that the
// launcher being stamped carries, so that the tool never writes a block that launcher refuses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bild.h"
#include "dienst_signatur.h"
#include "ergebnis.h"
#include "ziel.h"

namespace quendrel::stempel {

// One key of a launcher's table.
struct Dienstschluessel {
    std::size_t platz = 0;  // the slot, counted from 1
    DienstSchluessel punkt{};
    // The first 16 hexadecimal digits of the SHA-256 of the key's DER SubjectPublicKeyInfo: what
    // `sha256sum` prints for the file the keyed build was given.
    std::string fingerabdruck;
};

// "slot 1 (3f2a…)", as messages and --show name a key; the names of several, by commas.
std::string schluesselName(const Dienstschluessel& schluessel);
std::string schluesselNamen(const std::vector<Dienstschluessel>& schluessel);

// What a signature that signaturLesen refuses is not.
inline constexpr std::string_view kSignaturForm =
    "the signature is not the padded Base64 of 64 bytes in its one spelling (88 characters)";

// The keys in the launcher's table: found by its marker within the image (a Windows image's
// headers and sections, all that a Linux image's headers name), empty slots left out. Empty for
// a launcher built without keys, and for one from before the table, which has no marker. Refuses
// an image that holds the marker twice, whose table the image does not hold whole, or a slot that
// is neither empty nor a P-256 public key.
Ergebnis<std::vector<Dienstschluessel>> dienstschluesselLesen(const Quelle& launcher,
                                                              const Bildkopf& kopf);

// The signature over `ziel`'s URL and pin, made with an unencrypted PEM P-256 private key (the
// key file's bytes). Refuses anything else in the file with the reason.
Ergebnis<Signatur> zielSignieren(std::string_view pem, const Ziel& ziel);

// The first key under which `ziel.Sig` verifies for `ziel`'s URL and pin; null when the signature
// is missing, not in its one spelling, or verifies under none of them.
const Dienstschluessel* pruefenderSchluessel(const std::vector<Dienstschluessel>& schluessel,
                                             const Ziel& ziel);

// Refuses a record that a launcher with these keys would pass over: one without a signature or
// with one that none of its keys verifies. A launcher without keys takes every record.
Ergebnis<void> fuerLauncherSigniert(const std::vector<Dienstschluessel>& schluessel,
                                    const Ziel& ziel);

}  // namespace quendrel::stempel
