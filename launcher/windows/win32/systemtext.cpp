// Texts at the Win32 boundary.
#include "systemtext.h"

#include "text.h"
#include "texte.h"

namespace quendrel::win {

std::optional<std::wstring> breit(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos) return std::nullopt;
    std::u16string u = text::utf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string schmal(std::wstring_view utf16) {
    return text::utf8(std::u16string(utf16.begin(), utf16.end()));
}

namespace {

std::wstring systemMeldung(DWORD fehler) {
    wchar_t* puffer = nullptr;
    DWORD laenge = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, fehler, 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
    std::wstring meldung(puffer ? puffer : L"", puffer ? laenge : 0);
    LocalFree(puffer);
    return meldung;
}

}  // namespace

std::string grund(DWORD fehler) {
    // The system's texts end in a line break, sometimes after a full stop and spaces.
    std::string meldung(text::trimmen(schmal(systemMeldung(fehler))));
    std::string nummer = std::string("(") + kFehlerNummer + " " + std::to_string(fehler) + ")";
    return meldung.empty() ? nummer : meldung + " " + nummer;
}

Fehler systemFehler(std::string_view was, DWORD fehler) {
    // Some texts name their subject by the insert "%1" ("%1 is not a valid Win32 application"),
    // which FORMAT_MESSAGE_IGNORE_INSERTS leaves standing; it is the subject we name anyway.
    std::string text = grund(fehler);
    for (std::size_t i = 0; (i = text.find("%1", i)) != std::string::npos; i += was.size())
        text.replace(i, 2, was);
    return Fehler{std::string(was) + ": " + text};
}

}  // namespace quendrel::win
