// Texts at the Win32 boundary: UTF-8 to UTF-16 and back, and the system's own words for an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ergebnis.h"
#include "win32.h"

namespace quendrel::win {

// UTF-16 for a Win32 call, or nothing when the text holds a zero character: the call would see
// only the part before it, which is a different text, not a shorter one.
std::optional<std::wstring> breit(std::string_view utf8);
std::string schmal(std::wstring_view utf16);

// The system's message for an error number, trimmed, followed by the number: "… (Fehler 2)".
std::string grund(DWORD fehler);
// "<was>: <grund>", the form every failure of this layer takes; an insert "%1" becomes <was>.
Fehler systemFehler(std::string_view was, DWORD fehler);

}  // namespace quendrel::win
