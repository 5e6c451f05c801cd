// Text helpers without system calls: UTF-8 inside, UTF-16 only for the Win32 boundary.
#pragma once

#include <string>
#include <string_view>

namespace quendrel::text {

// Decodes UTF-8; each byte that does not start a valid sequence becomes U+FFFD.
std::u32string dekodieren(std::string_view utf8);
std::string kodieren(std::u32string_view zeichen);
// Whether every byte belongs to a valid sequence, by the same strict rules as `dekodieren`.
bool istUtf8(std::string_view text);

// For the Win32 calls. Invalid UTF-8 becomes U+FFFD; unpaired surrogates likewise on the way back.
std::u16string utf16(std::string_view utf8);
std::string utf8(std::u16string_view utf16);

// Unicode simple lower-casing (one code point to one), independent of any locale.
char32_t kleinZeichen(char32_t c);
// Bytes that are not valid UTF-8 are kept as they are.
std::string klein(std::string_view utf8);
// Equal once both are lower-cased.
bool gleichOhneGross(std::string_view a, std::string_view b);

// Unicode White_Space.
bool istLeerraum(char32_t c);
// Removes white space at both ends; invalid bytes count as text.
std::string_view trimmen(std::string_view utf8);

// Byte-wise; the empty text is in every text.
bool enthaelt(std::string_view text, std::string_view teil);

}  // namespace quendrel::text
