// Windows path text: join, lexical clean, parent folder, file-name part. Pure text, no system
// calls; both separators are accepted, drive letters, drive-relative paths, UNC shares and the
// \\?\ and \\.\ prefixes are understood.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrel::pfad {

inline constexpr bool istTrenner(char c) { return c == '\\' || c == '/'; }

// The volume part at the start: "C:", "\\server\share", "\\?\C:", "\\.\pipe"..., or "".
std::string_view laufwerk(std::string_view p);
bool istAbsolut(std::string_view p);
// Lexically cleaned: backslashes, no redundant separators, "." and ".." resolved; "." for "".
std::string saeubern(std::string_view p);
// The non-empty parts joined by backslashes, then cleaned; "" when there are none. After a bare
// drive ("C:") no separator is added, so the path stays drive-relative.
std::string verbinden(std::initializer_list<std::string_view> teile);
// All but the last element, cleaned.
std::string ordner(std::string_view p);
// The last element; trailing separators ignored.
std::string dateiname(std::string_view p);
// The text after the last separator as it stands: "" when the path ends in one.
std::string_view letzterTeil(std::string_view p);
// The extension of the last element including its dot, or "".
std::string endung(std::string_view p);

// A link target in the ordinary form that every other path is compared with. Links store absolute
// targets in the kernel's form "\??\C:\x" or as "\\?\C:\x": a drive or "UNC" after either prefix
// gives "C:\x" or "\\server\share"; any other kernel path keeps the long prefix ("\\?\Volume{…}\x"),
// since Win32 calls do not know "\??\". Anything else stays as it is, and the form of a form is
// itself.
std::string gewoehnlicheForm(std::string_view ziel);

}  // namespace quendrel::pfad
