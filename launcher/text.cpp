// Text helpers without system calls.
#include "text.h"

namespace quendrel::text {

// Placeholder implementations, replaced by the real ones.
std::u32string dekodieren(std::string_view utf8) { return std::u32string(utf8.begin(), utf8.end()); }
std::string kodieren(std::u32string_view z) { return std::string(z.begin(), z.end()); }
std::u16string utf16(std::string_view utf8) { return std::u16string(utf8.begin(), utf8.end()); }
std::string utf8(std::u16string_view u) { return std::string(u.begin(), u.end()); }
char32_t kleinZeichen(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
std::string klein(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(kleinZeichen(static_cast<unsigned char>(c)));
    return r;
}
bool gleichOhneGross(std::string_view a, std::string_view b) { return klein(a) == klein(b); }
bool istLeerraum(char32_t c) { return c == ' ' || (c >= 9 && c <= 13); }
std::string_view trimmen(std::string_view s) {
    while (!s.empty() && istLeerraum(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && istLeerraum(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
bool enthaelt(std::string_view text, std::string_view teil) { return text.find(teil) != text.npos; }

}  // namespace quendrel::text
