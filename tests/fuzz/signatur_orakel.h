// The download service's signature checked by OpenSSL's libcrypto, written apart from the
// launchers' checks and the stamping tool's: the oracle of the fuzz targets. And the public key
// the seed inputs are signed with.
#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrel::orakel {

// A P-256 key made for the seeds; its private key was discarded once they were signed. The
// signatures in the seeds and in the targets' own records were made with it.
inline constexpr std::array<std::uint8_t, 65> kSaatSchluessel = {
    0x04, 0xbb, 0x2e, 0xf7, 0xe9, 0x4a, 0x43, 0xdb, 0xc9, 0xe1, 0xe0, 0x14, 0xa4,
    0x88, 0xb0, 0xe2, 0x0b, 0xd0, 0x92, 0xbf, 0xde, 0x56, 0xf9, 0x05, 0xc6, 0x60,
    0x15, 0x3e, 0xba, 0xc0, 0xfa, 0xb0, 0xb1, 0x23, 0xce, 0x63, 0xc4, 0xc5, 0x4b,
    0xee, 0x5d, 0x14, 0xaa, 0x82, 0x42, 0x7d, 0xee, 0xcc, 0x81, 0x22, 0xd8, 0x3b,
    0xa2, 0x17, 0xcd, 0xba, 0x8d, 0xc0, 0x63, 0xab, 0xa7, 0xfd, 0xfd, 0xf7, 0x57,
};

// The 64 bytes of r and s when `sig` is their padded Base64 in its one spelling: what OpenSSL's
// decoder makes of it must encode back to the same text.
inline std::optional<std::string> signaturBytes(std::string_view sig) {
    if (sig.size() != 88) return std::nullopt;
    unsigned char bytes[66];
    if (EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(sig.data()), 88) != 66)
        return std::nullopt;
    unsigned char zurueck[89];
    EVP_EncodeBlock(zurueck, bytes, 64);
    if (std::string_view(reinterpret_cast<const char*>(zurueck), 88) != sig) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes), 64);
}

inline std::string le32(std::size_t n) {
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((n >> (8 * k)) & 0xFF);
    return bytes;
}

// Whether `sig` verifies for URL and pin under the key with this uncompressed point.
inline bool bestaetigt(const std::array<std::uint8_t, 65>& punkt, std::string_view url,
                       std::string_view pin, std::string_view sig) {
    const auto rs = signaturBytes(sig);
    if (!rs) return false;
    const std::string nachricht = std::string("QUENDREL-ZIEL-1", 16) + le32(url.size()) +
                                  std::string(url) + le32(pin.size()) + std::string(pin);

    char kurve[] = "prime256v1";
    OSSL_PARAM werte[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, kurve, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY,
                                          const_cast<std::uint8_t*>(punkt.data()), punkt.size()),
        OSSL_PARAM_construct_end()};
    EVP_PKEY* schluessel = nullptr;
    EVP_PKEY_CTX* bau = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    const bool gebaut = bau && EVP_PKEY_fromdata_init(bau) == 1 &&
                        EVP_PKEY_fromdata(bau, &schluessel, EVP_PKEY_PUBLIC_KEY, werte) == 1;
    EVP_PKEY_CTX_free(bau);

    ECDSA_SIG* ecdsa = ECDSA_SIG_new();
    const auto* roh = reinterpret_cast<const unsigned char*>(rs->data());
    ECDSA_SIG_set0(ecdsa, BN_bin2bn(roh, 32, nullptr), BN_bin2bn(roh + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLaenge = i2d_ECDSA_SIG(ecdsa, &der);
    ECDSA_SIG_free(ecdsa);

    EVP_MD_CTX* pruefung = EVP_MD_CTX_new();
    const bool gut =
        gebaut && derLaenge > 0 &&
        EVP_DigestVerifyInit(pruefung, nullptr, EVP_sha256(), nullptr, schluessel) == 1 &&
        EVP_DigestVerify(pruefung, der, static_cast<std::size_t>(derLaenge),
                         reinterpret_cast<const unsigned char*>(nachricht.data()),
                         nachricht.size()) == 1;
    EVP_MD_CTX_free(pruefung);
    OPENSSL_free(der);
    EVP_PKEY_free(schluessel);
    ERR_clear_error();
    return gut;
}

}  // namespace quendrel::orakel
