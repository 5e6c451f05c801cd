// The certificate table of a signed launcher, and the tail block inside its last signature.
#include "signatur.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "der.h"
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
    auto kopf = bild.lesen(letzter, std::min<std::uint64_t>(kEintragKopf + der::kGroessterKopf,
                                                            bild.groesse() - letzter));
    if (!kopf) return kopf.fehlerWert();
    const auto revision = leLesen(*kopf, 4, 2);
    const auto typ = leLesen(*kopf, 6, 2);
    if (revision != kRevision2 || typ != kPkcsSignedData) {
        return kaputt("its last entry is no Authenticode signature (revision " + zahl(revision) +
                      ", type " + zahl(typ) + ")");
    }
    const std::uint64_t eintrag = leLesen(*kopf, 0, 4);
    const auto signatur =
        der::kopfLesen(std::string_view(*kopf).substr(kEintragKopf), eintrag - kEintragKopf);
    if (!signatur || signatur->tag != der::kFolge) {
        return kaputt("the PKCS#7 signature at offset " + zahl(letzter + kEintragKopf) +
                      " is not one DER element within its entry" +
                      (signatur ? std::string() : ": it has " + signatur.fehler()));
    }
    return letzter + kEintragKopf + signatur->laenge();
}

// An element of the signature, where it starts in the file.
struct Element {
    std::uint64_t stelle = 0;
    der::Kopf kopf;
    std::uint64_t inhalt() const { return stelle + kopf.kopf; }
    std::uint64_t ende() const { return stelle + kopf.laenge(); }
};

// The element at `stelle`, which must end by `grenze`.
Ergebnis<Element> elementLesen(const Quelle& bild, std::uint64_t stelle, std::uint64_t grenze) {
    auto bytes = bild.lesen(stelle, std::min<std::uint64_t>(der::kGroessterKopf, grenze - stelle));
    if (!bytes) return bytes.fehlerWert();
    auto kopf = der::kopfLesen(*bytes, grenze - stelle);
    if (!kopf) {
        return kaputt("the signature's element at offset " + zahl(stelle) + " has " +
                      kopf.fehler());
    }
    return Element{stelle, *kopf};
}

// The elements that make up `eltern`'s content, in order, each passed to `jedes`. Only headers
// are read, so a signature of any size takes little memory.
Ergebnis<void> kinderDurchgehen(const Quelle& bild, const Element& eltern,
                                const std::function<Ergebnis<void>(const Element&)>& jedes) {
    for (std::uint64_t stelle = eltern.inhalt(); stelle < eltern.ende();) {
        auto kind = elementLesen(bild, stelle, eltern.ende());
        if (!kind) return kind.fehlerWert();
        if (auto ok = jedes(*kind); !ok) return ok;
        stelle = kind->ende();
    }
    return {};
}

Ergebnis<std::optional<Element>> letztesKind(const Quelle& bild, const Element& eltern) {
    std::optional<Element> letztes;
    auto ok = kinderDurchgehen(bild, eltern, [&](const Element& kind) -> Ergebnis<void> {
        letztes = kind;
        return {};
    });
    if (!ok) return ok.fehlerWert();
    return letztes;
}

// The last element within `eltern`, which must be `was` with `tag`.
Ergebnis<Element> letztesKind(const Quelle& bild, const Element& eltern, unsigned char tag,
                              const std::string& was) {
    auto kind = letztesKind(bild, eltern);
    if (!kind) return kind.fehlerWert();
    if (!*kind || (*kind)->kopf.tag != tag) {
        return kaputt("the signature's element at offset " + zahl(eltern.stelle) +
                      " does not end in " + was);
    }
    return **kind;
}

// Whether `element` is an OBJECT IDENTIFIER with the content `oid`.
Ergebnis<bool> istOid(const Quelle& bild, const Element& element, std::string_view oid) {
    if (element.kopf.tag != der::kOid || element.kopf.inhalt != oid.size()) return false;
    auto inhalt = bild.lesen(element.inhalt(), oid.size());
    if (!inhalt) return inhalt.fehlerWert();
    return *inhalt == oid;
}

// Whether `attribut`, an element of unsignedAttrs, is one of ours: a SEQUENCE led by our OID.
Ergebnis<bool> istUnseres(const Quelle& bild, const Element& attribut, std::string_view oid) {
    if (attribut.kopf.tag != der::kFolge || attribut.kopf.inhalt == 0) return false;
    auto typ = elementLesen(bild, attribut.inhalt(), attribut.ende());
    if (!typ) return typ.fehlerWert();
    return istOid(bild, *typ, oid);
}

// What of the signature stamping rewrites.
struct Signatur {
    // ContentInfo, its [0], SignedData, the SET of SignerInfos, the last SignerInfo: each one the
    // last element of the one before.
    std::vector<Element> huellen;
    std::optional<Element> unsigniert;  // that SignerInfo's [1] unsignedAttrs, when it has them
    // The attributes in them that are not ours, in order, as ranges of the file: those next to
    // each other in one, so that a signature of many attributes is planned in a few pieces.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fremde;  // start, length
};

// ContentInfo { contentType signedData, [0] SignedData { …, signerInfos SET { …, SignerInfo {
// …, [1] unsignedAttrs } } } }: signerInfos is SignedData's last element, unsignedAttrs a
// SignerInfo's last one.
Ergebnis<Signatur> signaturLesen(const Quelle& bild, std::uint64_t anfang, std::uint64_t ende) {
    static constexpr std::uint32_t kSignedData[] = {1, 2, 840, 113549, 1, 7, 2};
    static const Bytes signedData = der::oidInhalt(kSignedData);
    static const Bytes unseres = der::oidInhalt(kBlockAttribut);

    Signatur signatur;
    auto inhalt = elementLesen(bild, anfang, ende);
    if (!inhalt) return inhalt.fehlerWert();
    signatur.huellen.push_back(*inhalt);
    auto typ = elementLesen(bild, inhalt->inhalt(), inhalt->ende());
    if (!typ) return typ.fehlerWert();
    auto istSignedData = istOid(bild, *typ, signedData);
    if (!istSignedData) return istSignedData.fehlerWert();
    if (!*istSignedData)
        return kaputt("the signature at offset " + zahl(anfang) + " is no PKCS#7 SignedData");

    const std::pair<unsigned char, const char*> kette[] = {{der::kKontext0, "the content [0]"},
                                                           {der::kFolge, "a SignedData"},
                                                           {der::kMenge, "the SET of SignerInfos"},
                                                           {der::kFolge, "a SignerInfo"}};
    for (const auto& [tag, was] : kette) {
        auto kind = letztesKind(bild, signatur.huellen.back(), tag, was);
        if (!kind) return kind.fehlerWert();
        signatur.huellen.push_back(*kind);
    }
    auto letztes = letztesKind(bild, signatur.huellen.back());
    if (!letztes) return letztes.fehlerWert();
    if (!*letztes || (*letztes)->kopf.tag != der::kKontext1) return signatur;

    signatur.unsigniert = **letztes;
    auto ok = kinderDurchgehen(bild, **letztes, [&](const Element& attribut) -> Ergebnis<void> {
        auto eigenes = istUnseres(bild, attribut, unseres);
        if (!eigenes) return eigenes.fehlerWert();
        if (*eigenes) return {};
        auto& fremde = signatur.fremde;
        if (!fremde.empty() && fremde.back().first + fremde.back().second == attribut.stelle) {
            fremde.back().second += attribut.kopf.laenge();
        } else {
            fremde.emplace_back(attribut.stelle, attribut.kopf.laenge());
        }
        return {};
    });
    if (!ok) return ok.fehlerWert();
    return signatur;
}

// Plans the new blob into `plan`: every enclosing element with its new length, the bytes between
// its header and the next one as they are, in unsignedAttrs the other attributes as they are and
// then `attribut`. Gives the new blob's length.
std::uint64_t signaturPlanen(const Signatur& signatur, const Bytes& attribut, Plan& plan) {
    const auto& huellen = signatur.huellen;
    // The new content lengths, from the inside out: each element loses its old last element and
    // gains the new one.
    std::uint64_t attributeInhalt = attribut.size();
    for (const auto& [stelle, laenge] : signatur.fremde) attributeInhalt += laenge;
    std::vector<std::uint64_t> neu(huellen.size());
    std::uint64_t altesKind = signatur.unsigniert ? signatur.unsigniert->kopf.laenge() : 0;
    std::uint64_t neuesKind = der::kopf(der::kKontext1, attributeInhalt).size() + attributeInhalt;
    for (std::size_t k = huellen.size(); k-- > 0;) {
        neu[k] = huellen[k].kopf.inhalt - altesKind + neuesKind;
        altesKind = huellen[k].kopf.laenge();
        neuesKind = der::kopf(huellen[k].kopf.tag, neu[k]).size() + neu[k];
    }

    for (std::size_t k = 0; k < huellen.size(); ++k) {
        const std::uint64_t naechstes = k + 1 < huellen.size() ? huellen[k + 1].stelle
                                        : signatur.unsigniert  ? signatur.unsigniert->stelle
                                                               : huellen[k].ende();
        plan.bytes(der::kopf(huellen[k].kopf.tag, neu[k]));
        plan.bereich(huellen[k].inhalt(), naechstes - huellen[k].inhalt());
    }
    plan.bytes(der::kopf(der::kKontext1, attributeInhalt));
    for (const auto& [stelle, laenge] : signatur.fremde) plan.bereich(stelle, laenge);
    plan.bytes(attribut);
    return neuesKind;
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

Bytes blockAttribut(std::string_view block) {
    return der::element(der::kFolge,
                        der::element(der::kOid, der::oidInhalt(kBlockAttribut)) +
                            der::element(der::kMenge, der::element(der::kOktette, block)));
}

Ergebnis<Plan> inZertifikatstabelle(const Quelle& bild, const Zertifikatstabelle& tabelle,
                                    std::string_view block) {
    const std::uint64_t blob = tabelle.letzterEintrag + kEintragKopf;
    auto signatur = signaturLesen(bild, blob, tabelle.signaturEnde);
    if (!signatur) return signatur.fehlerWert();

    Plan plan;
    // The entry's length and the table's size are known only once the blob is planned; the
    // fields are set then, like the checksum after everything.
    plan.mitFeldern(
        tabelle.letzterEintrag + 4,
        {{tabelle.verzeichnis + 4, 0}, {tabelle.pruefsumme, 0}, {tabelle.letzterEintrag, 0}});
    plan.bereich(tabelle.letzterEintrag + 4, kEintragKopf - 4);  // revision and type
    const std::uint64_t neuerBlob = signaturPlanen(*signatur, blockAttribut(block), plan);
    const std::uint64_t fuellung = aufgerundet(neuerBlob) - neuerBlob;
    plan.bytes(Bytes(fuellung, '\0'));

    // The zeros follow the block, and the launcher looks for its start marker within the window.
    const std::uint64_t gelesenerTeil = block.size() - 1 + fuellung;
    if (gelesenerTeil > kEndeFenster) {
        return Fehler{"tail block too long by " + zahl(gelesenerTeil - kEndeFenster) +
                      " bytes: the launcher reads only the last " + zahl(kEndeFenster) +
                      " bytes of its file, and in a signed launcher " + zahl(fuellung) +
                      " zero bytes of alignment follow the block"};
    }
    const std::uint64_t eintrag = kEintragKopf + neuerBlob + fuellung;
    const std::uint64_t groesse = tabelle.letzterEintrag + eintrag - tabelle.anfang;
    if (groesse > std::numeric_limits<std::uint32_t>::max()) {
        return Fehler{"the certificate table would grow beyond 4 GiB"};
    }
    plan.feldSetzen(tabelle.letzterEintrag, static_cast<std::uint32_t>(eintrag));
    plan.feldSetzen(tabelle.verzeichnis + 4, static_cast<std::uint32_t>(groesse));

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
