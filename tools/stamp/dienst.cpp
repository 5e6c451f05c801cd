// The download service's signature, made and checked with OpenSSL's libcrypto.
#include "dienst.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdint>

#include "krypto.h"

namespace quendrel::stempel {

namespace {

using krypto::EcdsaSignatur;
using krypto::MdKontext;

constexpr std::size_t kZahlLaenge = 32;  // r and s of P-256

// The DER SubjectPublicKeyInfo of a P-256 key up to its point: SEQUENCE { SEQUENCE { id-ecPublicKey,
// prime256v1 }, BIT STRING of 66 bytes (no unused bits, then the point) }.
constexpr std::string_view kSpkiKopf(
    "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03\x01\x07"
    "\x03\x42\x00",
    26);

std::string punktBytes(const DienstSchluessel& punkt) {
    return std::string(reinterpret_cast<const char*>(punkt.data()), punkt.size());
}

// The key as OpenSSL holds it, or nothing when the bytes are no point on the curve.
krypto::Schluessel oeffentlicherSchluessel(const DienstSchluessel& punkt) {
    const std::string spki = std::string(kSpkiKopf) + punktBytes(punkt);
    auto* lesestelle = reinterpret_cast<const unsigned char*>(spki.data());
    krypto::Schluessel schluessel{d2i_PUBKEY(nullptr, &lesestelle, static_cast<long>(spki.size()))};
    ERR_clear_error();
    return schluessel;
}

std::string fingerabdruck(const DienstSchluessel& punkt) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string spki = std::string(kSpkiKopf) + punktBytes(punkt);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    if (!EVP_Digest(spki.data(), spki.size(), digest, &laenge, EVP_sha256(), nullptr)) return "?";
    std::string text;
    for (unsigned int k = 0; k < 8 && k < laenge; ++k) {
        text += kHex[digest[k] >> 4];
        text += kHex[digest[k] & 0xF];
    }
    return text;
}

// Where the image's own bytes end: a Windows image's certificate table is not its own (anyone may
// add to its unsigned attributes), nor is anything behind the image.
std::uint64_t eigenesEnde(const Bildkopf& kopf) {
    if (kopf.art == Bildart::elf) return kopf.bildEnde;
    std::uint64_t ende = kopf.kopfEnde;
    for (const auto& abschnitt : kopf.abschnitte) {
        if (abschnitt.groesse > 0) ende = std::max(ende, abschnitt.stelle + abschnitt.groesse);
    }
    return ende;
}

// The offsets of `marke` in [0, ende), at most two: a second one is already too many.
Ergebnis<std::vector<std::uint64_t>> markeSuchen(const Quelle& quelle, std::uint64_t ende,
                                                 std::string_view marke) {
    constexpr std::uint64_t kStueck = 1 << 20;
    std::vector<std::uint64_t> funde;
    // Each piece overlaps the last by all but one byte of the marker, so that none is split.
    for (std::uint64_t stelle = 0; stelle < ende && funde.size() < 2;
         stelle += kStueck - (marke.size() - 1)) {
        auto teil = quelle.lesen(stelle, std::min(kStueck, ende - stelle));
        if (!teil) return teil.fehlerWert();
        for (auto k = teil->find(marke); k != Bytes::npos && funde.size() < 2;
             k = teil->find(marke, k + 1)) {
            if (funde.empty() || funde.back() != stelle + k) funde.push_back(stelle + k);
        }
        if (stelle + teil->size() >= ende) break;
    }
    return funde;
}

Ergebnis<std::string> derSignatur(const Signatur& signatur) {
    EcdsaSignatur ecdsa{ECDSA_SIG_new()};
    BIGNUM* r = BN_bin2bn(signatur.data(), kZahlLaenge, nullptr);
    BIGNUM* s = BN_bin2bn(signatur.data() + kZahlLaenge, kZahlLaenge, nullptr);
    if (!ecdsa || !r || !s || !ECDSA_SIG_set0(ecdsa.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return Fehler{"out of memory"};
    }
    auto der = krypto::der(ecdsa.get(), i2d_ECDSA_SIG);
    if (!der) return Fehler{"cannot encode the signature"};
    return *der;
}

bool verifiziert(const DienstSchluessel& punkt, std::string_view nachricht,
                 const Signatur& signatur) {
    const auto schluessel = oeffentlicherSchluessel(punkt);
    const auto der = derSignatur(signatur);
    MdKontext kontext{EVP_MD_CTX_new()};
    const bool gut =
        schluessel && der && kontext &&
        EVP_DigestVerifyInit(kontext.get(), nullptr, EVP_sha256(), nullptr, schluessel.get()) ==
            1 &&
        EVP_DigestVerify(kontext.get(), reinterpret_cast<const unsigned char*>(der->data()),
                         der->size(), reinterpret_cast<const unsigned char*>(nachricht.data()),
                         nachricht.size()) == 1;
    ERR_clear_error();
    return gut;
}

Ergebnis<krypto::Schluessel> privaterSchluessel(std::string_view pem) {
    if (pem.size() > static_cast<std::size_t>(INT32_MAX)) return Fehler{"too large"};
    krypto::Schluessel schluessel{PEM_read_bio_PrivateKey(krypto::speicherBio(pem).get(), nullptr,
                                                          krypto::keinKennwort, nullptr)};
    ERR_clear_error();
    if (!schluessel) {
        // PKCS#8's "ENCRYPTED PRIVATE KEY" and the older "Proc-Type: 4,ENCRYPTED" header.
        if (pem.find("ENCRYPTED") != pem.npos)
            return Fehler{"an encrypted private key; the tool takes only an unencrypted one"};
        return Fehler{"no PEM private key"};
    }
    if (EVP_PKEY_get_base_id(schluessel.get()) != EVP_PKEY_EC) {
        const char* art = EVP_PKEY_get0_type_name(schluessel.get());
        return Fehler{"an " + std::string(art ? art : "unknown") + " key, not a P-256 EC key"};
    }
    char kurve[64] = {};
    std::size_t laenge = 0;
    if (!EVP_PKEY_get_group_name(schluessel.get(), kurve, sizeof kurve, &laenge) ||
        std::string_view(kurve) != "prime256v1") {
        ERR_clear_error();
        return Fehler{"an EC key on the curve " + std::string(kurve) + ", not on P-256"};
    }
    return schluessel;
}

Ergebnis<Signatur> rsAusDer(std::string_view der) {
    auto* lesestelle = reinterpret_cast<const unsigned char*>(der.data());
    EcdsaSignatur ecdsa{d2i_ECDSA_SIG(nullptr, &lesestelle, static_cast<long>(der.size()))};
    Signatur signatur{};
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    if (ecdsa) ECDSA_SIG_get0(ecdsa.get(), &r, &s);
    if (!r || !s || BN_bn2binpad(r, signatur.data(), kZahlLaenge) != kZahlLaenge ||
        BN_bn2binpad(s, signatur.data() + kZahlLaenge, kZahlLaenge) != kZahlLaenge) {
        ERR_clear_error();
        return Fehler{"the signature OpenSSL made is no P-256 signature"};
    }
    return signatur;
}

}  // namespace

std::string schluesselName(const Dienstschluessel& schluessel) {
    return "slot " + std::to_string(schluessel.platz) + " (" + schluessel.fingerabdruck + ")";
}

std::string schluesselNamen(const std::vector<Dienstschluessel>& schluessel) {
    std::string namen;
    for (const auto& platz : schluessel)
        namen += (namen.empty() ? "" : ", ") + schluesselName(platz);
    return namen;
}

Ergebnis<std::vector<Dienstschluessel>> dienstschluesselLesen(const Quelle& launcher,
                                                              const Bildkopf& kopf) {
    const std::uint64_t ende = std::min(eigenesEnde(kopf), launcher.groesse());
    const auto funde = markeSuchen(launcher, ende, schluesselMarke());
    if (!funde) return funde.fehlerWert();
    if (funde->empty()) return std::vector<Dienstschluessel>{};
    const std::string beschaedigt = "damaged service key table: ";
    if (funde->size() > 1) {
        return Fehler{beschaedigt + "its marker stands twice in the image, at bytes " +
                      zahl((*funde)[0]) + " and " + zahl((*funde)[1])};
    }
    const std::uint64_t plaetze = funde->front() + kSchluesselMarkeLaenge;
    const std::uint64_t laenge = kSchluesselPlaetze * sizeof(DienstSchluessel);
    if (plaetze + laenge > ende) {
        return Fehler{beschaedigt + "the image ends at byte " + zahl(ende) +
                      ", within its slots (bytes " + zahl(plaetze) + " to " +
                      zahl(plaetze + laenge) + ")"};
    }
    auto bytes = launcher.lesen(plaetze, laenge);
    if (!bytes) return bytes.fehlerWert();
    std::vector<Dienstschluessel> schluessel;
    for (std::size_t k = 0; k < kSchluesselPlaetze; ++k) {
        Dienstschluessel platz{k + 1, {}, ""};
        std::copy_n(bytes->begin() + k * platz.punkt.size(), platz.punkt.size(),
                    platz.punkt.begin());
        if (std::all_of(platz.punkt.begin(), platz.punkt.end(), [](auto b) { return b == 0; }))
            continue;
        if (platz.punkt[0] != 0x04 || !oeffentlicherSchluessel(platz.punkt)) {
            return Fehler{beschaedigt + "slot " + std::to_string(k + 1) +
                          " is neither empty nor a P-256 public key"};
        }
        platz.fingerabdruck = fingerabdruck(platz.punkt);
        schluessel.push_back(std::move(platz));
    }
    return schluessel;
}

Ergebnis<Signatur> zielSignieren(std::string_view pem, const Ziel& ziel) {
    auto schluessel = privaterSchluessel(pem);
    if (!schluessel) return schluessel.fehlerWert();
    const Bytes nachricht = zielNachricht(ziel.URL, ziel.Pin);
    MdKontext kontext{EVP_MD_CTX_new()};
    std::size_t laenge = 0;
    const auto* eingabe = reinterpret_cast<const unsigned char*>(nachricht.data());
    if (!kontext ||
        EVP_DigestSignInit(kontext.get(), nullptr, EVP_sha256(), nullptr, schluessel->get()) != 1 ||
        EVP_DigestSign(kontext.get(), nullptr, &laenge, eingabe, nachricht.size()) != 1) {
        ERR_clear_error();
        return Fehler{"OpenSSL cannot sign with it"};
    }
    std::string der(laenge, '\0');
    if (EVP_DigestSign(kontext.get(), reinterpret_cast<unsigned char*>(der.data()), &laenge,
                       eingabe, nachricht.size()) != 1) {
        ERR_clear_error();
        return Fehler{"OpenSSL cannot sign with it"};
    }
    der.resize(laenge);
    return rsAusDer(der);
}

const Dienstschluessel* pruefenderSchluessel(const std::vector<Dienstschluessel>& schluessel,
                                             const Ziel& ziel) {
    const auto signatur = signaturLesen(ziel.Sig);
    if (!signatur) return nullptr;
    const Bytes nachricht = zielNachricht(ziel.URL, ziel.Pin);
    for (const auto& platz : schluessel) {
        if (verifiziert(platz.punkt, nachricht, *signatur)) return &platz;
    }
    return nullptr;
}

Ergebnis<void> fuerLauncherSigniert(const std::vector<Dienstschluessel>& schluessel,
                                    const Ziel& ziel) {
    if (schluessel.empty() || pruefenderSchluessel(schluessel, ziel)) return {};
    const std::string launcher =
        "the launcher has service keys, " + schluesselNamen(schluessel) + ", and would refuse ";
    if (ziel.Sig.empty())
        return Fehler{launcher + "a block without a signature (see --sign-key and --signature)"};
    return Fehler{launcher +
                  "this block: its signature over this URL and pin verifies under none "
                  "of them"};
}

}  // namespace quendrel::stempel
