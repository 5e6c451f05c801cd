// A small signed image for the tests: real PE32+ headers leading to a certificate table at the end
// of the file, whose entries hold stand-ins for the PKCS#7 blob (a DER SEQUENCE of filler).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bild.h"
#include "bytes.h"
#include "plan.h"
#include "signatur.h"

namespace quendrel::stempel::test {

inline constexpr std::size_t kPeStelle = 0x40;
inline constexpr std::size_t kOptional = kPeStelle + 24;
inline constexpr std::size_t kPruefsumme = kOptional + 64;
inline constexpr std::size_t kVerzeichnis = kOptional + 112 + 8 * 4;  // the security directory
inline constexpr std::size_t kTabelle = 0x400;                        // where the table starts

// A DER SEQUENCE with `inhalt` content bytes (long form, as real signatures have).
inline std::string pkcs7(std::size_t inhalt) {
    std::string der = {'\x30', '\x82', static_cast<char>(inhalt >> 8),
                       static_cast<char>(inhalt & 0xFF)};
    for (std::size_t k = 0; k < inhalt; ++k)
        der += static_cast<char>("\x01\n#QAVR-ZIEL#\xFF"[k % 14]);
    return der;
}

// One WIN_CERTIFICATE: length (by default 8 + blob, rounded up to 8 as signers write it),
// revision, type, the blob, zeros up to the next 8-byte boundary.
inline std::string eintrag(const std::string& blob, std::uint16_t revision = 0x0200,
                           std::uint16_t typ = 0x0002, std::uint32_t laenge = 0) {
    std::string e(8, '\0');
    e += blob;
    e.append((8 - e.size() % 8) % 8, '\0');
    leSchreiben(e, 0, laenge ? laenge : static_cast<std::uint32_t>(e.size()));
    leSchreiben(e, 4, revision, 2);
    leSchreiben(e, 6, typ, 2);
    return e;
}

inline constexpr std::size_t kAbschnittstabelle = kOptional + 0xF0;
inline constexpr std::size_t kRohdaten = 0x200;  // the section's raw data, up to kTabelle

// DOS header, PE signature, COFF header (one section), PE32+ optional header with 16 data
// directories, section table, the section's raw data up to kTabelle, then the table of these
// entries.
// Without entries the image is unsigned: the security directory is zero.
inline std::string signiertesBild(const std::vector<std::string>& eintraege) {
    std::string bild(kTabelle, '\0');
    bild[0] = 'M';
    bild[1] = 'Z';
    leSchreiben(bild, 0x3C, kPeStelle);
    bild.replace(kPeStelle, 4, std::string("PE\0\0", 4));
    bild[kPeStelle + 4] = '\x64';  // x86-64
    bild[kPeStelle + 5] = '\x86';
    bild[kPeStelle + 6] = 1;        // one section
    bild[kPeStelle + 20] = '\xF0';  // size of the optional header
    bild[kOptional] = '\x0B';
    bild[kOptional + 1] = '\x02';
    leSchreiben(bild, kOptional + 108, 16);
    leSchreiben(bild, kPruefsumme, 0x12345);
    bild.replace(kAbschnittstabelle, 5, ".text");
    leSchreiben(bild, kAbschnittstabelle + 16, kTabelle - kRohdaten);
    leSchreiben(bild, kAbschnittstabelle + 20, kRohdaten);
    for (std::size_t k = kRohdaten; k < kTabelle; ++k)
        bild[k] = static_cast<char>("code\n#data"[k % 10]);

    std::string tabelle;
    for (const auto& e : eintraege) tabelle += e;
    if (!tabelle.empty()) {
        leSchreiben(bild, kVerzeichnis, kTabelle);
        leSchreiben(bild, kVerzeichnis + 4, static_cast<std::uint32_t>(tabelle.size()));
    }
    return bild + tabelle;
}

// What the Authenticode hash covers: all but the checksum, the security directory entry and
// the certificate table.
inline std::string signiertesGut(const std::string& bild) {
    const std::size_t tabelle = leLesen(bild, kVerzeichnis, 4);
    return bild.substr(0, kPruefsumme) +
           bild.substr(kPruefsumme + 4, kVerzeichnis - kPruefsumme - 4) +
           bild.substr(kVerzeichnis + 8, tabelle - kVerzeichnis - 8);
}

// The certificate table of bytes in memory; nothing also for bytes that are no Windows program
// image.
inline Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(std::string_view bild) {
    const TextQuelle quelle(bild);
    const auto kopf = bildkopfLesen(quelle);
    if (!kopf) return std::optional<Zertifikatstabelle>();
    return stempel::zertifikatstabelleLesen(quelle, *kopf);
}

// The checksum of `bild` with the CheckSum field at `pruefsummeStelle` taken as zero.
inline std::uint32_t pePruefsumme(std::string_view bild, std::size_t pruefsummeStelle) {
    stempel::Pruefsumme summe;
    const std::size_t feld = std::min(pruefsummeStelle, bild.size());
    const std::size_t feldEnde = std::min(pruefsummeStelle + 4, bild.size());
    summe.hinzu(bild.substr(0, feld));
    summe.hinzu(std::string(feldEnde - feld, '\0'));
    summe.hinzu(bild.substr(feldEnde));
    return summe.wert();
}

}  // namespace quendrel::stempel::test
