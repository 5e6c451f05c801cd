// Text helpers without system calls.
#include "text.h"

#include <algorithm>
#include <iterator>

namespace quendrel::text {
namespace {

constexpr char32_t kErsatz = 0xFFFD;

bool istSurrogat(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void anhaengen(std::string& r, char32_t c) {
    if (istSurrogat(c) || c > 0x10FFFF) c = kErsatz;
    if (c < 0x80) {
        r += static_cast<char>(c);
    } else if (c < 0x800) {
        r += static_cast<char>(0xC0 | (c >> 6));
        r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        r += static_cast<char>(0xE0 | (c >> 12));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (c >> 18));
        r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct KleinLauf {
    char32_t anfang, ende;
    int schritt, versatz;
};

constexpr KleinLauf kKleinTabelle[] = {
#include "klein_tabelle.inc"
};

// Lower-cases valid code points and keeps invalid bytes as they are, so that lower-casing
// never changes text that has no letters in it.
template <class Tun>
void zeichenweise(std::string_view s, Tun tun) {
    for (std::size_t i = 0; i < s.size();) {
        const Zeichen g = zeichenLesen(s, i);
        tun(g, s.substr(i, g.laenge));
        i += g.laenge;
    }
}

}  // namespace

Zeichen zeichenLesen(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) return {c, 1, true};
    const Zeichen ungueltig{kErsatz, 1, false};
    std::size_t n;
    char32_t z;
    unsigned char min2 = 0x80, max2 = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, z = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, z = c & 0x0F;
        if (c == 0xE0) min2 = 0xA0;  // overlong
        if (c == 0xED) max2 = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, z = c & 0x07;
        if (c == 0xF0) min2 = 0x90;  // overlong
        if (c == 0xF4) max2 = 0x8F;  // past U+10FFFF
    } else {
        return ungueltig;
    }
    if (i + n > s.size()) return ungueltig;
    if (b(1) < min2 || b(1) > max2) return ungueltig;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return ungueltig;
        z = (z << 6) | (b(k) & 0x3F);
    }
    return {z, n, true};
}

std::u32string dekodieren(std::string_view utf8) {
    std::u32string r;
    r.reserve(utf8.size());
    zeichenweise(utf8, [&](const Zeichen& g, std::string_view) { r += g.wert; });
    return r;
}

std::string kodieren(std::u32string_view zeichen) {
    std::string r;
    r.reserve(zeichen.size());
    for (char32_t c : zeichen) anhaengen(r, c);
    return r;
}

bool istUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const Zeichen g = zeichenLesen(s, i);
        if (!g.gueltig) return false;
        i += g.laenge;
    }
    return true;
}

std::u16string utf16(std::string_view utf8) {
    std::u16string r;
    r.reserve(utf8.size());
    zeichenweise(utf8, [&](const Zeichen& g, std::string_view) {
        const char32_t c = g.wert;
        if (c < 0x10000) {
            r += static_cast<char16_t>(c);
        } else {
            r += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            r += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    });
    return r;
}

std::string utf8(std::u16string_view u) {
    std::string r;
    r.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        const char32_t c = u[i];
        const bool hoch = c >= 0xD800 && c <= 0xDBFF;
        if (hoch && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            anhaengen(r, 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            ++i;
        } else {
            anhaengen(r, c);  // a lone surrogate becomes U+FFFD there
        }
    }
    return r;
}

char32_t kleinZeichen(char32_t c) {
    const auto* ende = std::end(kKleinTabelle);
    const auto* lauf = std::lower_bound(std::begin(kKleinTabelle), ende, c,
                                        [](const KleinLauf& l, char32_t z) { return l.ende < z; });
    if (lauf == ende || c < lauf->anfang || (c - lauf->anfang) % lauf->schritt != 0) return c;
    return static_cast<char32_t>(static_cast<long>(c) + lauf->versatz);
}

std::string klein(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    zeichenweise(s, [&](const Zeichen& g, std::string_view roh) {
        if (g.gueltig) {
            anhaengen(r, kleinZeichen(g.wert));
        } else {
            r += roh;
        }
    });
    return r;
}

bool gleichOhneGross(std::string_view a, std::string_view b) { return klein(a) == klein(b); }

// clang-format off
bool istLeerraum(char32_t c) {
    switch (c) {
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return (c >= 0x0009 && c <= 0x000D) || (c >= 0x2000 && c <= 0x200A);
    }
}
// clang-format on

std::string_view trimmen(std::string_view s) {
    std::size_t anfang = s.size(), ende = 0;
    for (std::size_t i = 0; i < s.size();) {
        const Zeichen g = zeichenLesen(s, i);
        if (!(g.gueltig && istLeerraum(g.wert))) {
            anfang = std::min(anfang, i);
            ende = i + g.laenge;
        }
        i += g.laenge;
    }
    return anfang < ende ? s.substr(anfang, ende - anfang) : s.substr(0, 0);
}

bool gleichAsciiOhneGross(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiKlein(a[i]) != asciiKlein(b[i])) return false;
    }
    return true;
}

bool enthaelt(std::string_view text, std::string_view teil) { return text.find(teil) != text.npos; }

}  // namespace quendrel::text
