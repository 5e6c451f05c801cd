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
constexpr std::uint64_t kEintragKopf = 8;          // dwLength, wRevision, wCertificateType
constexpr std::uint64_t kAusrichtung = 8;          // entries start on 8-byte boundaries

std::uint64_t aufgerundet(std::uint64_t n) {
    return (n + kAusrichtung - 1) / kAusrichtung * kAusrichtung;
}

// The length of the DER element that starts with `kopf` (its first bytes) within `platz` bytes,
// or nothing when it is no SEQUENCE of definite length that fits.
std::optional<std::uint64_t> derLaenge(std::string_view kopf, std::uint64_t platz) {
    kopf = kopf.substr(0, platz);
    if (kopf.size() < 2 || static_cast<unsigned char>(kopf[0]) != 0x30) return std::nullopt;
    const unsigned char erstes = static_cast<unsigned char>(kopf[1]);
    std::uint64_t laenge = 2;
    std::uint64_t inhalt = erstes;
    if (erstes >= 0x80) {
        const std::size_t stellen = erstes & 0x7F;  // 0: indefinite length, which DER forbids
        if (stellen == 0 || stellen > 4 || kopf.size() < 2 + stellen) return std::nullopt;
        inhalt = 0;
        for (std::size_t k = 0; k < stellen; ++k) {
            inhalt = (inhalt << 8) | static_cast<unsigned char>(kopf[2 + k]);
        }
        laenge += stellen;
    }
    if (inhalt > platz - laenge) return std::nullopt;
    return laenge + inhalt;
}

Fehler kaputt(const std::string& warum) { return Fehler{"damaged certificate table: " + warum}; }

Ergebnis<std::uint32_t> le32Lesen(const Quelle& bild, std::uint64_t stelle) {
    auto bytes = bild.lesen(stelle, 4);
    if (!bytes) return bytes.fehlerWert();
    return leLesen(*bytes, 0, 4);
}

// Whether [von, bis) holds zero bytes alone.
Ergebnis<bool> nurNullen(const Quelle& bild, std::uint64_t von, std::uint64_t bis) {
    for (std::uint64_t stelle = von; stelle < bis; stelle += kStueckGroesse) {
        auto teil = bild.lesen(stelle, std::min<std::uint64_t>(kStueckGroesse, bis - stelle));
        if (!teil) return teil.fehlerWert();
        if (std::any_of(teil->begin(), teil->end(), [](char c) { return c != '\0'; })) return false;
    }
    return true;
}

// The entries must tile the table exactly, each starting where the last one's padding ends.
Ergebnis<std::uint64_t> letzterEintrag(const Quelle& bild, std::uint64_t anfang) {
    std::uint64_t letzter = anfang;
    for (std::uint64_t stelle = anfang; stelle < bild.groesse();) {
        auto laenge = le32Lesen(bild, stelle);
        if (!laenge) return laenge.fehlerWert();
        if (*laenge < kEintragKopf || aufgerundet(*laenge) > bild.groesse() - stelle) {
            return kaputt("the entry at offset " + zahl(stelle) + " has length " + zahl(*laenge) +
                          ", which does not fit the " + zahl(bild.groesse() - stelle) +
                          " bytes left in the table");
        }
        letzter = stelle;
        stelle += aufgerundet(*laenge);
    }
    return letzter;
}

// The end of the last entry's PKCS#7 signature.
Ergebnis<std::uint64_t> signaturEnde(const Quelle& bild, std::uint64_t letzter) {
    auto kopf =
        bild.lesen(letzter, std::min<std::uint64_t>(kEintragKopf + 6, bild.groesse() - letzter));
    if (!kopf) return kopf.fehlerWert();
    const auto revision = leLesen(*kopf, 4, 2);
    const auto typ = leLesen(*kopf, 6, 2);
    if (revision != kRevision2 || typ != kPkcsSignedData) {
        return kaputt("its last entry is no Authenticode signature (revision " + zahl(revision) +
                      ", type " + zahl(typ) + ")");
    }
    const std::uint64_t eintrag = leLesen(*kopf, 0, 4);
    const auto signatur =
        derLaenge(std::string_view(*kopf).substr(kEintragKopf), eintrag - kEintragKopf);
    if (!signatur) {
        return kaputt("the PKCS#7 signature at offset " + zahl(letzter + kEintragKopf) +
                      " is not one DER element within its entry");
    }
    return letzter + kEintragKopf + *signatur;
}

}  // namespace

Ergebnis<std::uint64_t> ohneEndBlockEnde(const Quelle& bild, std::uint64_t ab) {
    // A block the launcher can read is at most the window and its leading line feed long.
    const std::uint64_t anfang =
        std::max(ab, bild.groesse() - std::min<std::uint64_t>(bild.groesse(), kEndeFenster + 1));
    auto ende = bisZumEnde(bild, anfang, bild.groesse() - std::min(anfang, bild.groesse()));
    if (!ende) return ende.fehlerWert();
    return anfang + ohneEndBlock(*ende).size();
}

Ergebnis<std::optional<Zertifikatstabelle>> zertifikatstabelleLesen(const Quelle& bild,
                                                                    const Bildkopf& kopf) {
    const std::uint64_t anfang = kopf.tabelle;
    const std::uint64_t groesse = kopf.tabellenGroesse;
    if (!kopf.verzeichnis || (anfang == 0 && groesse == 0))
        return std::optional<Zertifikatstabelle>();

    const std::string lage = "offset " + zahl(anfang) + ", size " + zahl(groesse);
    if (anfang == 0 || groesse == 0) return kaputt("the security directory names " + lage);
    if (anfang < kopf.kopfEnde) return kaputt(lage + " overlaps the image headers");
    if (anfang > bild.groesse() || groesse > bild.groesse() - anfang) {
        return kaputt(lage + " runs past the end of the file (" + zahl(bild.groesse()) + " bytes)");
    }
    if (anfang + groesse != bild.groesse()) {
        return Fehler{"the certificate table (" + lage + ") is not at the end of the file: " +
                      zahl(bild.groesse() - anfang - groesse) +
                      " bytes follow it, which the signature covers"};
    }
    if (anfang % kAusrichtung != 0 || groesse % kAusrichtung != 0) {
        return kaputt(lage + " is not 8-byte aligned");
    }

    auto letzter = letzterEintrag(bild, anfang);
    if (!letzter) return letzter.fehlerWert();
    auto ende = signaturEnde(bild, *letzter);
    if (!ende) return ende.fehlerWert();

    // Behind the signature only alignment zeros and a block of ours: nothing of someone else's
    // is thrown away by stamping.
    auto polster = ohneEndBlockEnde(bild, *ende);
    if (!polster) return polster.fehlerWert();
    auto leer = nurNullen(bild, *ende, *polster);
    if (!leer) return leer.fehlerWert();
    if (!*leer) {
        return kaputt("unknown bytes follow the signature at offset " + zahl(*ende) +
                      " (neither zero padding nor a tail block)");
    }
    return std::optional<Zertifikatstabelle>(
        Zertifikatstabelle{kopf.verzeichnis, kopf.pruefsumme, anfang, *letzter, *ende});
}

Ergebnis<Plan> inZertifikatstabelle(const Quelle& bild, const Zertifikatstabelle& tabelle,
                                    std::string_view block) {
    // The zeros go before the block: the block must stay the last bytes of the file.
    const std::uint64_t ohneFuellung = tabelle.signaturEnde - tabelle.letzterEintrag + block.size();
    const std::uint64_t fuellung = aufgerundet(ohneFuellung) - ohneFuellung;
    const std::uint64_t neueGroesse = tabelle.signaturEnde + fuellung + block.size();
    const std::uint64_t groesse = neueGroesse - tabelle.anfang;
    if (groesse > std::numeric_limits<std::uint32_t>::max()) {
        return Fehler{"the certificate table would grow beyond 4 GiB"};
    }

    Plan plan;
    plan.mitFeldern(
        tabelle.signaturEnde,
        {{tabelle.letzterEintrag, static_cast<std::uint32_t>(neueGroesse - tabelle.letzterEintrag)},
         {tabelle.verzeichnis + 4, static_cast<std::uint32_t>(groesse)},
         {tabelle.pruefsumme, 0}});
    plan.bytes(Bytes(fuellung, '\0') + Bytes(block));

    Pruefsumme summe;
    auto gelesen = planDurchlaufen(plan, bild, [&](std::string_view teil) -> Ergebnis<void> {
        summe.hinzu(teil);
        return {};
    });
    if (!gelesen) return gelesen.fehlerWert();
    plan.feldSetzen(tabelle.pruefsumme, summe.wert());
    return plan;
}

}  // namespace quendrel::stempel
