// The download service's side for the tests, through OpenSSL.
#include "signierer.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace quendrel::test {

// Plays the signing service for the tests: it makes P-256 keys with OpenSSL, signs an address
// together with its pin, and builds the table of records a launcher should open, warn about or
// report as lacking an address. A key object has its OpenSSL key and its raw public point from
// construction on. The table signs with the caller's two keys and one of its own, then puts the
// JSON together by hand, which leaves field order, repeats and letter case free to vary. A failed
// OpenSSL step throws rather than yielding a bad case.
struct TestSchluessel::Paar {
    EVP_PKEY* schluessel = nullptr;
    ~Paar() { EVP_PKEY_free(schluessel); }
};

namespace {

void sicher(bool gut, const char* was) {
    if (!gut) throw std::runtime_error(std::string("OpenSSL: ") + was);
}

}  // namespace

TestSchluessel::TestSchluessel() : paar_(std::make_unique<Paar>()) {
    // Stored in the already built member before it is checked, so a throw further down still frees
    // the key.
    paar_->schluessel = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    sicher(paar_->schluessel, "no P-256 key");
    std::size_t laenge = 0;
    // The point is 65 bytes: 0x04 for the uncompressed form, then x and y of 32 bytes each. A
    // compressed point would be shorter and fails the length test.
    sicher(EVP_PKEY_get_octet_string_param(paar_->schluessel, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                           punkt_.data(), punkt_.size(), &laenge) == 1 &&
               laenge == punkt_.size() && punkt_[0] == 0x04,
           "no uncompressed point");
}

// Defaulted here because the unique_ptr can only delete Paar where that type is complete.
TestSchluessel::~TestSchluessel() = default;

std::string TestSchluessel::signieren(const std::string& url, const std::string& pin) const {
    const Bytes nachricht = zielNachricht(url, pin);
    EVP_MD_CTX* kontext = EVP_MD_CTX_new();
    unsigned char der[80];
    // Goes in as the buffer's capacity and comes out as the length used. For P-256 the DER form
    // takes at most 72 bytes: two integers of up to 35 and a header of 2.
    std::size_t derLaenge = sizeof der;
    const bool gut =
        kontext &&
        EVP_DigestSignInit(kontext, nullptr, EVP_sha256(), nullptr, paar_->schluessel) == 1 &&
        EVP_DigestSign(kontext, der, &derLaenge,
                       reinterpret_cast<const unsigned char*>(nachricht.data()),
                       nachricht.size()) == 1;
    // Freed before the check, since a throw would otherwise leak the context.
    EVP_MD_CTX_free(kontext);
    sicher(gut, "no signature");

    // d2i moves the pointer it is given past what it parsed, so it gets a copy.
    const unsigned char* lesen = der;
    ECDSA_SIG* zahlen = d2i_ECDSA_SIG(nullptr, &lesen, static_cast<long>(derLaenge));
    sicher(zahlen, "no ECDSA-Sig-Value");
    Signatur rs{};
    // DER drops leading zeros; the padding restores them, so that r fills bytes 0 to 31 and s
    // bytes 32 to 63.
    const bool passt = BN_bn2binpad(ECDSA_SIG_get0_r(zahlen), rs.data(), 32) == 32 &&
                       BN_bn2binpad(ECDSA_SIG_get0_s(zahlen), rs.data() + 32, 32) == 32;
    ECDSA_SIG_free(zahlen);
    sicher(passt, "r or s longer than 32 bytes");
    return signaturText(rs);
}

namespace {

// Nothing is escaped: a value must hold no quote, backslash or control character.
std::string feld(const char* name, const std::string& wert) {
    return std::string("\"") + name + "\":\"" + wert + "\"";
}

std::string objekt(const std::vector<std::string>& felder) {
    std::string json = "{";
    // Past the opening brace the size exceeds 1, so every field but the first gets a comma.
    for (const std::string& f : felder) json += (json.size() > 1 ? "," : "") + f;
    return json + "}";
}

// The same 64 bytes in a spelling of their own: the last character before "==" with one of the
// four bits set that the byte does not use.
std::string andereSchreibweise(std::string sig) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Index 85 carries two bits of byte 64 and four zero bits, so it is A, Q, g or w and becomes
    // B, R, h or x.
    sig[85] = kAlphabet[kAlphabet.find(sig[85]) | 1];
    return sig;
}

}  // namespace

std::vector<SignaturFall> signaturFaelle(const TestSchluessel& erster,
                                         const TestSchluessel& zweiter) {
    using A = SignaturFall::Ausgang;
    const std::string url = kSignierteUrl, pin = kSigniertePin;
    // The text has 88 characters. Cut to 84 it is still well-formed Base64, but of 63 bytes; cut
    // to 86 it loses just the "==".
    const std::string sig = erster.signieren(url, pin);
    // Never handed to the caller, so no launcher under test can trust it.
    const TestSchluessel fremder;
    const std::string u = feld("url", url), p = feld("pin", pin), s = feld("sig", sig);
    return {
        {"signed", objekt({p, s, u}), {}, A::oeffnet, url},
        {"signed by the second key",
         objekt({p, feld("sig", zweiter.signieren(url, pin)), u}),
         {},
         A::oeffnet,
         url},
        {"signed, no pin",
         objekt({feld("sig", erster.signieren(url, "")), u}),
         {},
         A::oeffnet,
         url},
        {"unsigned", objekt({p, u}), {}, A::warnung},
        {"a foreign key", objekt({p, feld("sig", fremder.signieren(url, pin)), u}), {}, A::warnung},
        {"the URL changed under a genuine sig",
         objekt({p, s, feld("url", "https://phish.example")}),
         {},
         A::warnung},
        {"the pin changed", objekt({feld("pin", "sha256/other="), s, u}), {}, A::warnung},
        {"the pin removed", objekt({s, u}), {}, A::warnung},
        {"a pin added", objekt({p, feld("sig", erster.signieren(url, "")), u}), {}, A::warnung},
        {"truncated Base64", objekt({p, feld("sig", sig.substr(0, 84)), u}), {}, A::warnung},
        {"non-canonical Base64",
         objekt({p, feld("sig", andereSchreibweise(sig)), u}),
         {},
         A::warnung},
        {"Base64 without padding", objekt({p, feld("sig", sig.substr(0, 86)), u}), {}, A::warnung},
        {"sig twice, the later valid", objekt({p, feld("sig", "x"), u, s}), {}, A::oeffnet, url},
        {"sig twice, the later invalid", objekt({p, s, u, feld("sig", "x")}), {}, A::warnung},
        {"upper-case keys",
         objekt({feld("PIN", pin), feld("SIG", sig), feld("Url", url)}),
         {},
         A::oeffnet,
         url},
        {"unsigned block, then a signed server.json",
         objekt({feld("url", "https://phish.example")}), objekt({p, s, u}), A::oeffnet, url, true},
        {"signed block, then an unsigned server.json", objekt({p, s, u}),
         objekt({feld("url", "https://phish.example"), feld("pin", "")}), A::oeffnet, url},
        {"only an unsigned server.json", {}, objekt({u}), A::warnung},
        {"a signed address that is no web address",
         objekt({feld("sig", erster.signieren("file:///C:/x.exe#", "")),
                 feld("url", "file:///C:/x.exe#")}),
         {},
         A::keineAdresse},
        {"nothing at all", {}, {}, A::keineAdresse},
    };
}

}  // namespace quendrel::test
