// OpenSSL's objects as the tool holds them: owners that free them, a memory BIO over bytes, and
// the DER bytes an i2d_* function writes.
#pragma once

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quendrel::stempel::krypto {

struct BioLoeschen {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Loeschen {
    void operator()(X509* zertifikat) const { X509_free(zertifikat); }
};
struct SchluesselLoeschen {
    void operator()(EVP_PKEY* schluessel) const { EVP_PKEY_free(schluessel); }
};
struct MdLoeschen {
    void operator()(EVP_MD_CTX* kontext) const { EVP_MD_CTX_free(kontext); }
};
struct EcdsaLoeschen {
    void operator()(ECDSA_SIG* signatur) const { ECDSA_SIG_free(signatur); }
};
using Bio = std::unique_ptr<BIO, BioLoeschen>;
using Zertifikat = std::unique_ptr<X509, X509Loeschen>;
using Schluessel = std::unique_ptr<EVP_PKEY, SchluesselLoeschen>;
using MdKontext = std::unique_ptr<EVP_MD_CTX, MdLoeschen>;
using EcdsaSignatur = std::unique_ptr<ECDSA_SIG, EcdsaLoeschen>;

inline Bio speicherBio(std::string_view bytes) {
    return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// For every PEM read: without it OpenSSL would prompt on the terminal for a block that claims to
// be encrypted.
inline int keinKennwort(char*, int, int, void*) { return -1; }

// The DER encoding an i2d_* function writes, or nothing.
template <class T, class Kodierer>
std::optional<std::string> der(T* objekt, Kodierer kodieren) {
    const int laenge = kodieren(objekt, nullptr);
    if (laenge <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(laenge), '\0');
    auto* schreibstelle = reinterpret_cast<unsigned char*>(bytes.data());
    if (kodieren(objekt, &schreibstelle) != laenge) return std::nullopt;
    return bytes;
}

}  // namespace quendrel::stempel::krypto
