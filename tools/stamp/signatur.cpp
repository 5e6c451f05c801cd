// The certificate table of a signed launcher, and the tail block inside it.
#include "signatur.h"

#include <algorithm>
#include <limits>
#include <string>

#include "stempel.h"

namespace quendrel::stempel {

namespace {

constexpr std::uint16_t kRevision2 = 0x0200;       // WIN_CERT_REVISION_2_0
constexpr std::uint16_t kPkcsSignedData = 0x0002;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA
constexpr std::size_t kEintragKopf = 8;            // dwLength, wRevision, wCertificateType
constexpr std::size_t kAusrichtung = 8;            // entries start on 8-byte boundaries

std::uint32_t le(std::string_view bytes, std::size_t stelle, int breite) {
    std::uint32_t wert = 0;
    for (int k = breite - 1; k >= 0; --k) {
        wert = (wert << 8) | static_cast<unsigned char>(bytes[stelle + k]);
    }
    return wert;
}

void le32Setzen(Bytes& bytes, std::size_t stelle, std::uint32_t wert) {
    for (int k = 0; k < 4; ++k) bytes[stelle + k] = static_cast<char>((wert >> (8 * k)) & 0xFF);
}

std::size_t aufgerundet(std::size_t n) { return (n + kAusrichtung - 1) / kAusrichtung * kAusrichtung; }

std::string zahl(std::size_t n) { return std::to_string(n); }

// The fields of the headers that lead to the security directory.
struct Kopf {
    std::size_t pruefsumme;
    std::size_t verzeichnis;
    std::size_t ende;  // the end of the section table: nothing of the certificate table before it
};

// Nothing when the image has no security directory to read (no optional header of a known kind,
// or fewer than five data directories): such an image carries no signature.
std::optional<Kopf> kopfLesen(std::string_view bild) {
    if (!programmbildPruefen(bild)) return std::nullopt;
    const std::size_t pe = le(bild, 0x3C, 4);
    const std::size_t coff = pe + 4;
    if (bild.size() < coff + 20) return std::nullopt;
    const std::size_t abschnitte = le(bild, coff + 2, 2);
    const std::size_t optionalGroesse = le(bild, coff + 16, 2);
    const std::size_t optional = coff + 20;
    if (optionalGroesse < 2 || bild.size() < optional + optionalGroesse) return std::nullopt;

    std::size_t verzeichnisse;  // the data directories' offset in the optional header
    switch (le(bild, optional, 2)) {
        case 0x10B: verzeichnisse = 96; break;   // PE32
        case 0x20B: verzeichnisse = 112; break;  // PE32+
        default: return std::nullopt;
    }
    constexpr std::size_t kSicherheit = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY
    const std::size_t eintrag = verzeichnisse + 8 * kSicherheit;
    if (optionalGroesse < eintrag + 8 || le(bild, optional + verzeichnisse - 4, 4) <= kSicherheit) {
        return std::nullopt;
    }
    return Kopf{optional + 64, optional + eintrag, optional + optionalGroesse + 40 * abschnitte};
}

// The length of the DER element at the start of `blob`, or nothing when it is no SEQUENCE of
// definite length that fits.
std::optional<std::size_t> derLaenge(std::string_view blob) {
    if (blob.size() < 2 || static_cast<unsigned char>(blob[0]) != 0x30) return std::nullopt;
    const unsigned char erstes = static_cast<unsigned char>(blob[1]);
    std::size_t kopf = 2;
    std::size_t inhalt = erstes;
    if (erstes >= 0x80) {
        const std::size_t stellen = erstes & 0x7F;  // 0: indefinite length, which DER forbids
        if (stellen == 0 || stellen > 4 || blob.size() < 2 + stellen) return std::nullopt;
        inhalt = 0;
        for (std::size_t k = 0; k < stellen; ++k) {
            inhalt = (inhalt << 8) | static_cast<unsigned char>(blob[2 + k]);
        }
        kopf += stellen;
    }
    if (inhalt > blob.size() - kopf) return std::nullopt;
    return kopf + inhalt;
}

Fehler kaputt(const std::string& warum) {
    return Fehler{"damaged certificate table: " + warum};
}

}  // namespace

Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(std::string_view bild) {
    const auto kopf = kopfLesen(bild);
    if (!kopf) return std::optional<Zertifikatstabelle>();
    const std::size_t anfang = le(bild, kopf->verzeichnis, 4);
    const std::size_t groesse = le(bild, kopf->verzeichnis + 4, 4);
    if (anfang == 0 && groesse == 0) return std::optional<Zertifikatstabelle>();

    const std::string lage = "offset " + zahl(anfang) + ", size " + zahl(groesse);
    if (anfang == 0 || groesse == 0) return kaputt("the security directory names " + lage);
    if (anfang < kopf->ende) return kaputt(lage + " overlaps the image headers");
    if (anfang > bild.size() || groesse > bild.size() - anfang) {
        return kaputt(lage + " runs past the end of the file (" + zahl(bild.size()) + " bytes)");
    }
    if (anfang + groesse != bild.size()) {
        return Fehler{"the certificate table (" + lage + ") is not at the end of the file: " +
                      zahl(bild.size() - anfang - groesse) +
                      " bytes follow it, which the signature covers"};
    }
    if (anfang % kAusrichtung != 0 || groesse % kAusrichtung != 0) {
        return kaputt(lage + " is not 8-byte aligned");
    }

    // The entries must tile the table exactly, each starting where the last one's padding ends.
    std::size_t letzter = anfang;
    for (std::size_t stelle = anfang; stelle < bild.size(); stelle += aufgerundet(le(bild, stelle, 4))) {
        const std::size_t laenge = le(bild, stelle, 4);
        if (laenge < kEintragKopf || aufgerundet(laenge) > bild.size() - stelle) {
            return kaputt("the entry at offset " + zahl(stelle) + " has length " + zahl(laenge) +
                          ", which does not fit the " + zahl(bild.size() - stelle) +
                          " bytes left in the table");
        }
        letzter = stelle;
    }

    const auto revision = le(bild, letzter + 4, 2);
    const auto typ = le(bild, letzter + 6, 2);
    if (revision != kRevision2 || typ != kPkcsSignedData) {
        return kaputt("its last entry is no Authenticode signature (revision " + zahl(revision) +
                      ", type " + zahl(typ) + ")");
    }
    const auto eintrag = bild.substr(letzter, le(bild, letzter, 4));
    const auto signatur = derLaenge(eintrag.substr(kEintragKopf));
    if (!signatur) return kaputt("the PKCS#7 signature at offset " + zahl(letzter + kEintragKopf) +
                                 " is not one DER element within its entry");
    const std::size_t signaturEnde = letzter + kEintragKopf + *signatur;

    // Behind the signature only alignment zeros and a block of ours: nothing of someone else's
    // is thrown away by stamping.
    const auto polster = ohneEndBlock(bild.substr(signaturEnde));
    if (std::any_of(polster.begin(), polster.end(), [](char c) { return c != '\0'; })) {
        return kaputt("unknown bytes follow the signature at offset " + zahl(signaturEnde) +
                      " (neither zero padding nor a tail block)");
    }
    return std::optional<Zertifikatstabelle>(
        Zertifikatstabelle{kopf->verzeichnis, kopf->pruefsumme, anfang, letzter, signaturEnde});
}

std::uint32_t pePruefsumme(std::string_view bild, std::size_t pruefsummeStelle) {
    const auto byte = [&](std::size_t k) -> std::uint32_t {
        if (k >= bild.size() || (k >= pruefsummeStelle && k < pruefsummeStelle + 4)) return 0;
        return static_cast<unsigned char>(bild[k]);
    };
    std::uint32_t summe = 0;
    for (std::size_t k = 0; k < bild.size(); k += 2) {
        summe += byte(k) | (byte(k + 1) << 8);
        summe = (summe & 0xFFFF) + (summe >> 16);
    }
    summe = (summe & 0xFFFF) + (summe >> 16);
    return static_cast<std::uint32_t>(summe + bild.size());
}

Ergebnis<Bytes> inZertifikatstabelle(std::string_view bild, const Zertifikatstabelle& tabelle,
                                     std::string_view block) {
    Bytes neu(bild.substr(0, tabelle.signaturEnde));
    // The zeros go before the block: the block must stay the last bytes of the file.
    const std::size_t ohneFuellung = tabelle.signaturEnde - tabelle.letzterEintrag + block.size();
    neu.append(aufgerundet(ohneFuellung) - ohneFuellung, '\0');
    neu += block;

    const std::size_t eintrag = neu.size() - tabelle.letzterEintrag;
    const std::size_t groesse = neu.size() - tabelle.anfang;
    if (groesse > std::numeric_limits<std::uint32_t>::max()) {
        return Fehler{"the certificate table would grow beyond 4 GiB"};
    }
    le32Setzen(neu, tabelle.letzterEintrag, static_cast<std::uint32_t>(eintrag));
    le32Setzen(neu, tabelle.verzeichnis + 4, static_cast<std::uint32_t>(groesse));
    le32Setzen(neu, tabelle.pruefsumme, pePruefsumme(neu, tabelle.pruefsumme));
    return neu;
}

}  // namespace quendrel::stempel
