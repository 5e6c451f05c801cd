// Text helpers without system calls: UTF-8 inside, UTF-16 only for the Win32 boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrel::text {

// One code point read from UTF-8 and the number of bytes it took.
struct Zeichen {
    char32_t wert;
    std::size_t laenge;
    bool gueltig;
};
// The code point whose encoding starts at `stelle` (below utf8.size()), by the strict rules of
// RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF. A byte that does not start
// a valid sequence takes one byte and reads as U+FFFD, so that a stray byte never swallows the
// valid text after it.
Zeichen zeichenLesen(std::string_view utf8, std::size_t stelle);

// Decodes UTF-8; each byte that does not start a valid sequence becomes U+FFFD.
std::u32string dekodieren(std::string_view utf8);
// Encodes code points; a surrogate or a value past U+10FFFF becomes U+FFFD.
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

// ASCII letters alone, independent of any locale: for what only ever holds ASCII letters (drive
// letters, "UNC", ".exe", a URL's scheme), where byte positions must stay as they are.
template <class Z>
constexpr bool istAsciiBuchstabe(Z c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
template <class Z>
constexpr Z asciiKlein(Z c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Z>(c - 'A' + 'a') : c;
}
template <class Z>
constexpr Z asciiGross(Z c) {
    return c >= 'a' && c <= 'z' ? static_cast<Z>(c - 'a' + 'A') : c;
}
// Equal once ASCII letters are lower-cased; every other byte must match as it is.
bool gleichAsciiOhneGross(std::string_view a, std::string_view b);

// Byte-wise; the empty text is in every text.
bool enthaelt(std::string_view text, std::string_view teil);

}  // namespace quendrel::text
