// A small signed image for the tests: real PE32+ headers leading to a certificate table at the end
// of the file, whose entries hold PKCS#7 SignedData with filler where the certificates and the
// signature values would be; and the strict check of such a table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bild.h"
#include "bytes.h"
#include "der.h"
#include "plan.h"
#include "signatur.h"

namespace quendrel::stempel::test {

inline constexpr std::size_t kPeStelle = 0x40;
inline constexpr std::size_t kOptional = kPeStelle + 24;
inline constexpr std::size_t kPruefsumme = kOptional + 64;
inline constexpr std::size_t kVerzeichnis = kOptional + 112 + 8 * 4;  // the security directory
inline constexpr std::size_t kTabelle = 0x400;                        // where the table starts

// Bytes for the parts of a signature the tool never looks into, with line feeds and markers of
// the block among them, as any binary data may hold them.
inline std::string fuellung(std::size_t laenge) {
    std::string bytes;
    for (std::size_t k = 0; k < laenge; ++k)
        bytes += static_cast<char>("\x01\n#QAVR-ZIEL#\xFF"[k % 14]);
    return bytes;
}

inline constexpr std::uint32_t kSignedData[] = {1, 2, 840, 113549, 1, 7, 2};
inline constexpr std::uint32_t kFremdesAttribut[] = {1, 3, 6, 1, 4, 1, 311, 2, 4, 1};

// An attribute: SEQUENCE { OID, SET { `wert` } }.
inline std::string attribut(std::span<const std::uint32_t> oid, const std::string& wert) {
    return der::element(der::kFolge, der::element(der::kOid, der::oidInhalt(oid)) +
                                         der::element(der::kMenge, wert));
}

// Another tool's unsigned attribute, such as a nested signature.
inline std::string fremdesAttribut(std::size_t laenge) {
    return attribut(kFremdesAttribut, der::element(der::kFolge, fuellung(laenge)));
}

// A SignerInfo: version, the signer, the digest algorithm, the signature value, and the [1]
// unsignedAttrs with these attributes in this order when there are any.
inline std::string signerInfo(const std::vector<std::string>& unsigniert = {}) {
    std::string inhalt = der::element(0x02, "\x01") + der::element(der::kFolge, fuellung(20)) +
                         der::element(der::kFolge, fuellung(11)) +
                         der::element(der::kOktette, fuellung(9));
    std::string attribute;
    for (const auto& a : unsigniert) attribute += a;
    if (!unsigniert.empty()) inhalt += der::element(der::kKontext1, attribute);
    return der::element(der::kFolge, inhalt);
}

// ContentInfo { `typ`, [0] SignedData { version, digestAlgorithms, contentInfo of `laenge` bytes
// of filler, signerInfos SET { `signerInfos` } } }, every length in its shortest form, as signers
// write DER.
inline std::string inhaltsInfo(std::size_t laenge, const std::string& signerInfos,
                               std::span<const std::uint32_t> typ = kSignedData) {
    const std::string signedData = der::element(0x02, "\x01") + der::element(der::kMenge, "") +
                                   der::element(der::kFolge, fuellung(laenge)) +
                                   der::element(der::kMenge, signerInfos);
    return der::element(der::kFolge,
                        der::element(der::kOid, der::oidInhalt(typ)) +
                            der::element(der::kKontext0, der::element(der::kFolge, signedData)));
}

// A PKCS#7 SignedData of one SignerInfo with these unsigned attributes, `laenge` bytes of filler
// making up its size.
inline std::string signatur(std::size_t laenge, const std::vector<std::string>& unsigniert = {}) {
    return inhaltsInfo(laenge, signerInfo(unsigniert));
}

// The same, its ContentInfo of exactly `inhalt` content bytes; at least 100.
inline std::string pkcs7(std::size_t inhalt) {
    for (std::size_t laenge = inhalt; laenge > 0; --laenge) {
        std::string blob = signatur(laenge);
        if (der::kopfLesen(blob, blob.size())->inhalt == inhalt) return blob;
    }
    return {};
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

// The strict check that Windows makes of a certificate table where EnableCertPaddingCheck is set:
// the entries tile the table that the security directory names, and each holds its PKCS#7 blob,
// as long as the blob's DER header says, and behind it at most 7 zero bytes up to the next entry
// or the table's end. "" when the table passes, else what fails. Read by its own code, not the
// tool's.
inline std::string strengGeprueft(std::string_view bild) {
    const std::size_t anfang = leLesen(bild, kVerzeichnis, 4);
    const std::size_t ende = anfang + leLesen(bild, kVerzeichnis + 4, 4);
    if (anfang == 0 || ende > bild.size()) return "no table within the file";
    for (std::size_t eintrag = anfang; eintrag < ende;) {
        const std::string wo = "entry at " + std::to_string(eintrag) + ": ";
        if (ende - eintrag < 8 + 4) return wo + "too short";
        const std::size_t laenge = leLesen(bild, eintrag, 4);
        const std::size_t naechster = eintrag + (laenge + 7) / 8 * 8;
        if (laenge < 8 || naechster > ende) return wo + "its length runs out of the table";
        const std::size_t blob = eintrag + 8;
        const auto erstes = static_cast<unsigned char>(bild[blob + 1]);
        const std::size_t stellen = erstes > 0x80 ? erstes - 0x80 : 0;
        if (bild[blob] != 0x30 || erstes == 0x80 || stellen > 4) return wo + "no DER SEQUENCE";
        std::size_t inhalt = stellen ? 0 : erstes;
        for (std::size_t k = 0; k < stellen; ++k)
            inhalt = inhalt << 8 | static_cast<unsigned char>(bild[blob + 2 + k]);
        const std::size_t blobEnde = blob + 2 + stellen + inhalt;
        if (blobEnde > naechster) return wo + "the blob runs past the entry";
        if (naechster - blobEnde > 7) {
            return wo + std::to_string(naechster - blobEnde) + " bytes behind the blob";
        }
        if (bild.substr(blobEnde, naechster - blobEnde).find_first_not_of('\0') !=
            std::string_view::npos) {
            return wo + "bytes other than zeros behind the blob";
        }
        eintrag = naechster;
    }
    return "";
}

}  // namespace quendrel::stempel::test
