// The certificate pin, computed with OpenSSL's libcrypto.
#include "pin.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <optional>

#include "krypto.h"

namespace quendrel::stempel {

namespace {

constexpr std::size_t kDigestLaenge = 32;

int base64Wert(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict decoding: padded to a multiple of four, "=" only at the end, unused bits zero. A pin
// that decodes but is spelled differently would not match the browser's comparison.
std::optional<std::string> base64Dekodieren(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t fuellung = 0;
    while (fuellung < 2 && text.size() > fuellung && text[text.size() - 1 - fuellung] == '=') {
        ++fuellung;
    }
    const auto daten = text.substr(0, text.size() - fuellung);
    std::string bytes;
    std::uint32_t puffer = 0;
    int bits = 0;
    for (char c : daten) {
        const int wert = base64Wert(c);
        if (wert < 0) return std::nullopt;
        puffer = (puffer << 6) | static_cast<std::uint32_t>(wert);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((puffer >> bits) & 0xFF);
        }
    }
    if ((puffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return bytes;
}

using krypto::der;
using krypto::keinKennwort;
using krypto::Schluessel;
using krypto::speicherBio;
using krypto::Zertifikat;

std::optional<std::string> spkiAusZertifikat(X509* zertifikat) {
    // The certificate's own SubjectPublicKeyInfo, as the browser hashes it.
    return der(X509_get_X509_PUBKEY(zertifikat), i2d_X509_PUBKEY);
}

std::optional<std::string> spkiAusPem(std::string_view material) {
    if (Zertifikat zertifikat{
            PEM_read_bio_X509(speicherBio(material).get(), nullptr, keinKennwort, nullptr)}) {
        return spkiAusZertifikat(zertifikat.get());
    }
    if (Schluessel schluessel{
            PEM_read_bio_PUBKEY(speicherBio(material).get(), nullptr, keinKennwort, nullptr)}) {
        return der(schluessel.get(), i2d_PUBKEY);
    }
    return std::nullopt;
}

std::optional<std::string> spkiAusDer(std::string_view material) {
    auto* lesestelle = reinterpret_cast<const unsigned char*>(material.data());
    Zertifikat zertifikat{d2i_X509(nullptr, &lesestelle, static_cast<long>(material.size()))};
    // A certificate followed by anything else is not a DER certificate file.
    if (!zertifikat ||
        lesestelle != reinterpret_cast<const unsigned char*>(material.data() + material.size())) {
        return std::nullopt;
    }
    return spkiAusZertifikat(zertifikat.get());
}

std::optional<std::string> sha256Base64(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &laenge, EVP_sha256(), nullptr) ||
        laenge != kDigestLaenge) {
        return std::nullopt;
    }
    unsigned char text[4 * ((kDigestLaenge + 2) / 3) + 1];
    EVP_EncodeBlock(text, digest, static_cast<int>(laenge));
    return std::string(reinterpret_cast<char*>(text));
}

}  // namespace

Ergebnis<void> pinPruefen(std::string_view pin) {
    if (pin.empty()) return Fehler{"malformed pin: empty (leave out --pin to stamp without one)"};
    const auto bytes = base64Dekodieren(pin);
    if (!bytes) return Fehler{"malformed pin: not canonical padded Base64"};
    if (bytes->size() != kDigestLaenge) {
        return Fehler{"malformed pin: decodes to " + std::to_string(bytes->size()) +
                      " bytes, a SHA-256 digest has 32"};
    }
    return {};
}

Ergebnis<std::string> pinAusSchluessel(std::string_view material) {
    if (material.size() > static_cast<std::size_t>(INT32_MAX)) {
        return Fehler{"key material too large"};
    }
    auto spki = spkiAusPem(material);
    if (!spki) spki = spkiAusDer(material);
    // What failed is reported in words below; OpenSSL's queue must not leak into later calls.
    ERR_clear_error();
    if (!spki) {
        return Fehler{"neither an X.509 certificate (PEM or DER) nor a PEM public key"};
    }
    auto pin = sha256Base64(*spki);
    if (!pin) return Fehler{"SHA-256 digest failed"};
    return *pin;
}

}  // namespace quendrel::stempel
