// The check of the download service's signature through the system's CNG (bcrypt.dll).
#include <cstring>

#include "bibliothek.h"
#include "win32.h"
#include "windows_system.h"

#include <bcrypt.h>  // CNG's types and names; its functions are taken at run time

namespace quendrel {
namespace {

// CNG's functions, taken from bcrypt.dll when the first signature is checked: a launcher that
// checks none (one without keys) never loads it, and its image imports nothing more.
struct Cng {
    decltype(&BCryptOpenAlgorithmProvider) oeffnen;
    decltype(&BCryptCloseAlgorithmProvider) schliessen;
    decltype(&BCryptCreateHash) hashAnlegen;
    decltype(&BCryptHashData) hashDaten;
    decltype(&BCryptFinishHash) hashBeenden;
    decltype(&BCryptDestroyHash) hashFreigeben;
    decltype(&BCryptImportKeyPair) schluesselEinlesen;
    decltype(&BCryptDestroyKey) schluesselFreigeben;
    decltype(&BCryptVerifySignature) pruefen;
};

const Cng* cngLaden() {
    static const Cng cng = [] {
        HMODULE bcrypt = win::systemBibliothek(L"bcrypt.dll");
        if (!bcrypt) return Cng{};
        using win::funktionHolen;
        return Cng{
            funktionHolen<decltype(&BCryptOpenAlgorithmProvider)>(bcrypt,
                                                                  "BCryptOpenAlgorithmProvider"),
            funktionHolen<decltype(&BCryptCloseAlgorithmProvider)>(bcrypt,
                                                                   "BCryptCloseAlgorithmProvider"),
            funktionHolen<decltype(&BCryptCreateHash)>(bcrypt, "BCryptCreateHash"),
            funktionHolen<decltype(&BCryptHashData)>(bcrypt, "BCryptHashData"),
            funktionHolen<decltype(&BCryptFinishHash)>(bcrypt, "BCryptFinishHash"),
            funktionHolen<decltype(&BCryptDestroyHash)>(bcrypt, "BCryptDestroyHash"),
            funktionHolen<decltype(&BCryptImportKeyPair)>(bcrypt, "BCryptImportKeyPair"),
            funktionHolen<decltype(&BCryptDestroyKey)>(bcrypt, "BCryptDestroyKey"),
            funktionHolen<decltype(&BCryptVerifySignature)>(bcrypt, "BCryptVerifySignature"),
        };
    }();
    const bool vollstaendig = cng.oeffnen && cng.schliessen && cng.hashAnlegen && cng.hashDaten &&
                              cng.hashBeenden && cng.hashFreigeben && cng.schluesselEinlesen &&
                              cng.schluesselFreigeben && cng.pruefen;
    return vollstaendig ? &cng : nullptr;
}

// An algorithm provider, closed again when it goes.
class Anbieter {
public:
    Anbieter(const Cng& cng, const wchar_t* algorithmus) : cng_(cng) {
        if (!BCRYPT_SUCCESS(cng_.oeffnen(&handle_, algorithmus, nullptr, 0))) handle_ = nullptr;
    }
    Anbieter(const Anbieter&) = delete;
    Anbieter& operator=(const Anbieter&) = delete;
    ~Anbieter() {
        if (handle_) cng_.schliessen(handle_, 0);
    }
    BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
    const Cng& cng_;
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

bool sha256(const Cng& cng, std::string_view nachricht, UCHAR (&hash)[32]) {
    Anbieter anbieter(cng, BCRYPT_SHA256_ALGORITHM);
    if (!anbieter.get()) return false;
    BCRYPT_HASH_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(cng.hashAnlegen(anbieter.get(), &h, nullptr, 0, nullptr, 0, 0)))
        return false;
    // A message longer than a ULONG holds is no record's: the tail block is 4 KiB at most.
    const bool gut = nachricht.size() <= 0xFFFFFFFFu &&
                     BCRYPT_SUCCESS(cng.hashDaten(
                         h, reinterpret_cast<PUCHAR>(const_cast<char*>(nachricht.data())),
                         static_cast<ULONG>(nachricht.size()), 0)) &&
                     BCRYPT_SUCCESS(cng.hashBeenden(h, hash, sizeof hash, 0));
    cng.hashFreigeben(h);
    return gut;
}

}  // namespace

bool WindowsSystem::signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                                    const Signatur& signatur) {
    const Cng* cng = cngLaden();
    if (!cng || schluessel[0] != 0x04) return false;
    UCHAR hash[32];
    if (!sha256(*cng, nachricht, hash)) return false;

    // CNG's form of a public P-256 key: its header, then X and Y without the point's 0x04.
    struct {
        BCRYPT_ECCKEY_BLOB kopf;
        UCHAR punkt[64];
    } blob{{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32}, {}};
    static_assert(sizeof blob == sizeof(BCRYPT_ECCKEY_BLOB) + 64);
    std::memcpy(blob.punkt, schluessel.data() + 1, 64);

    Anbieter ecdsa(*cng, BCRYPT_ECDSA_P256_ALGORITHM);
    if (!ecdsa.get()) return false;
    BCRYPT_KEY_HANDLE schluesselHandle = nullptr;
    if (!BCRYPT_SUCCESS(cng->schluesselEinlesen(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB,
                                                &schluesselHandle, reinterpret_cast<PUCHAR>(&blob),
                                                sizeof blob, 0)))
        return false;
    Signatur rs = signatur;  // CNG takes it through a pointer to changeable bytes
    const NTSTATUS status =
        cng->pruefen(schluesselHandle, nullptr, hash, sizeof hash, rs.data(), rs.size(), 0);
    cng->schluesselFreigeben(schluesselHandle);
    return status == 0;  // STATUS_SUCCESS; a bad signature is STATUS_INVALID_SIGNATURE
}

}  // namespace quendrel
