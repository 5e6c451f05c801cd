#include "dateien.h"

#include <algorithm>

#include "fehler.h"
#include "handle.h"
#include "systemtext.h"

namespace quendrel::stuetze {

namespace {

constexpr DWORD kAlleTeilen = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Ergebnis<win::DateiHandle> oeffnen(const std::string& pfad, DWORD zugriff, DWORD anlage) {
    auto breit = win::breit(pfad);
    if (!breit) return Fehler{pfad + ": Nullzeichen im Pfad"};
    win::DateiHandle h(CreateFileW(breit->c_str(), zugriff, kAlleTeilen, nullptr, anlage,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return win::systemFehler(pfad, GetLastError());
    return h;
}

Ergebnis<void> schreiben(const win::DateiHandle& h, const std::string& pfad,
                         std::string_view inhalt) {
    while (!inhalt.empty()) {
        const DWORD stueck = static_cast<DWORD>(std::min<std::size_t>(inhalt.size(), 1 << 20));
        DWORD n = 0;
        if (!WriteFile(h.get(), inhalt.data(), stueck, &n, nullptr) || n == 0)
            return win::systemFehler(pfad, GetLastError());
        inhalt.remove_prefix(n);
    }
    return {};
}

}  // namespace

Ergebnis<std::string> dateiLesen(const std::string& pfad) {
    auto h = oeffnen(pfad, GENERIC_READ, OPEN_EXISTING);
    if (!h) return h.fehlerWert();
    std::string inhalt;
    char puffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h->get(), puffer, sizeof puffer, &n, nullptr))
            return win::systemFehler(pfad, GetLastError());
        if (n == 0) return inhalt;
        inhalt.append(puffer, n);
    }
}

Ergebnis<void> dateiSchreiben(const std::string& pfad, std::string_view inhalt) {
    auto h = oeffnen(pfad, GENERIC_WRITE, CREATE_ALWAYS);
    if (!h) return h.fehlerWert();
    return schreiben(*h, pfad, inhalt);
}

Ergebnis<void> dateiAnhaengen(const std::string& pfad, std::string_view inhalt) {
    // FILE_APPEND_DATA alone moves every write to the end as one step.
    auto h = oeffnen(pfad, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!h) return h.fehlerWert();
    return schreiben(*h, pfad, inhalt);
}

}  // namespace quendrel::stuetze
