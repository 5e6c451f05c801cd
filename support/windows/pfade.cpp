#include "pfade.h"

#include <algorithm>

#include "fehler.h"
#include "systemtext.h"

namespace quendrel::stuetze {

std::string windowsPfad(std::string pfad) {
    if (!pfad.empty() && pfad[0] == '/') pfad = "Z:" + pfad;
    std::replace(pfad.begin(), pfad.end(), '/', '\\');
    while (pfad.size() > 3 && pfad.back() == '\\') pfad.pop_back();
    return pfad;
}

std::optional<std::string> unixPfad(const std::string& pfad) {
    // Wine's own export, found at run time so that the programs also load on Windows.
    using Umwandlung = char*(CDECL*)(const wchar_t*);
    auto umwandeln = reinterpret_cast<Umwandlung>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!umwandeln) return std::nullopt;
    char* roh = umwandeln(w(pfad).c_str());
    if (!roh) return std::nullopt;
    std::string ergebnis = roh;
    HeapFree(GetProcessHeap(), 0, roh);
    if (ergebnis.empty()) return std::nullopt;
    return ergebnis;
}

namespace {

// Asks a call of the "length in, length out" kind until the answer fits; the answer's length
// without its zero is below the size offered, a larger answer is the size it needs.
template <class Abfrage>
std::string abfragen(const char* was, Abfrage abfrage) {
    std::wstring puffer(260, L'\0');
    for (;;) {
        const DWORD n = abfrage(puffer.data(), static_cast<DWORD>(puffer.size()));
        if (n == 0) scheitern(was);
        if (n < puffer.size()) {
            puffer.resize(n);
            break;
        }
        puffer.resize(n);
    }
    std::string pfad = win::schmal(puffer);
    if (pfad.size() > 3 && pfad.back() == '\\') pfad.pop_back();
    return pfad;
}

}  // namespace

std::string tempOrdner() {
    return abfragen("GetTempPathW", [](wchar_t* p, DWORD n) { return GetTempPathW(n, p); });
}

std::string systemOrdner() {
    return abfragen("GetSystemDirectoryW",
                    [](wchar_t* p, DWORD n) { return GetSystemDirectoryW(p, n); });
}

bool gibtEs(const std::string& pfad) {
    return GetFileAttributesW(w(pfad).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace quendrel::stuetze
