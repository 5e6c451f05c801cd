#include "fenster.h"

#include "systemtext.h"

namespace quendrel::stuetze {

std::string fensterText(HWND fenster) {
    const auto laenge = SendMessageW(fenster, WM_GETTEXTLENGTH, 0, 0);
    if (laenge <= 0) return "";
    std::wstring text(static_cast<std::size_t>(laenge) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(fenster, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return win::schmal(text);
}

}  // namespace quendrel::stuetze
