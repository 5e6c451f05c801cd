// The canonical host and path of a web address.
#include "kanonische_adresse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "text.h"
#include "web_adresse.h"

namespace quendrel::kanonisch {
namespace {

// RFC 3492, section 5: the parameters for IDNA.
constexpr std::uint32_t kBasis = 36, kTMin = 1, kTMax = 26, kSchraeg = 38, kDaempfung = 700;
constexpr std::uint32_t kAnfangsNeigung = 72, kAnfangsN = 0x80;

char ziffer(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

// RFC 3492, section 6.1.
std::uint32_t neigungAnpassen(std::uint64_t delta, std::uint64_t punkte, bool erstes) {
    delta = erstes ? delta / kDaempfung : delta / 2;
    delta += delta / punkte;
    std::uint32_t k = 0;
    while (delta > ((kBasis - kTMin) * kTMax) / 2) {
        delta /= kBasis - kTMin;
        k += kBasis;
    }
    return static_cast<std::uint32_t>(k + (kBasis - kTMin + 1) * delta / (delta + kSchraeg));
}

int hexWert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string prozentDekodieren(std::string_view s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexWert(s[i + 1]) >= 0 && hexWert(s[i + 2]) >= 0) {
            r += static_cast<char>(hexWert(s[i + 1]) * 16 + hexWert(s[i + 2]));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

std::vector<std::string_view> teilen(std::string_view s, char trenner) {
    std::vector<std::string_view> teile;
    while (true) {
        const std::size_t stelle = s.find(trenner);
        teile.push_back(s.substr(0, stelle));
        if (stelle == std::string_view::npos) return teile;
        s.remove_prefix(stelle + 1);
    }
}

// One part of an IPv4 address in the parser's number forms: "0x…" hex, a leading 0 octal, else
// decimal. Nothing when it is no number.
std::optional<std::uint64_t> ipv4Zahl(std::string_view teil) {
    unsigned basis = 10;
    if (teil.size() >= 2 && teil[0] == '0' && (teil[1] == 'x' || teil[1] == 'X')) {
        basis = 16;
        teil.remove_prefix(2);
    } else if (teil.size() >= 2 && teil[0] == '0') {
        basis = 8;
        teil.remove_prefix(1);
    }
    std::uint64_t wert = 0;
    for (char c : teil) {
        const int d = hexWert(c);
        if (d < 0 || static_cast<unsigned>(d) >= basis) return std::nullopt;
        wert = wert * basis + static_cast<unsigned>(d);
        if (wert > 0xFFFFFFFFu) return std::nullopt;
    }
    return wert;
}

// The host as an IPv4 address in dotted decimal, when its last label is a number. A host whose
// last label is a number but which is no valid address stays as it is: no window opens for it.
std::optional<std::string> ipv4(std::string_view host) {
    std::vector<std::string_view> teile = teilen(host, '.');
    if (teile.size() > 1 && teile.back().empty()) teile.pop_back();
    if (teile.empty() || teile.size() > 4 || teile.back().empty()) return std::nullopt;
    std::vector<std::uint64_t> zahlen;
    for (std::string_view teil : teile) {
        const std::optional<std::uint64_t> zahl = teil.empty() ? std::nullopt : ipv4Zahl(teil);
        if (!zahl) return std::nullopt;
        zahlen.push_back(*zahl);
    }
    // The last part fills every byte the others leave.
    std::uint64_t adresse = zahlen.back();
    const std::size_t vorne = zahlen.size() - 1;
    if (adresse >> (8 * (4 - vorne)) != 0) return std::nullopt;
    for (std::size_t i = 0; i < vorne; ++i) {
        if (zahlen[i] > 255) return std::nullopt;
        adresse |= zahlen[i] << (8 * (3 - i));
    }
    std::string r;
    for (int i = 3; i >= 0; --i) {
        r += std::to_string((adresse >> (8 * i)) & 0xFF);
        if (i > 0) r += '.';
    }
    return r;
}

// The last 32 bits of an IPv6 address in dotted decimal, as the URL standard's IPv6 parser
// takes them: four numbers from 0 to 255 without leading zeros.
std::optional<std::uint32_t> ipv4ImIpv6(std::string_view s) {
    const std::vector<std::string_view> teile = teilen(s, '.');
    if (teile.size() != 4) return std::nullopt;
    std::uint32_t adresse = 0;
    for (std::string_view teil : teile) {
        if (teil.empty() || teil.size() > 3 || (teil.size() > 1 && teil[0] == '0') ||
            teil.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const std::optional<std::uint64_t> wert = ipv4Zahl(teil);
        if (!wert || *wert > 255) return std::nullopt;
        adresse = adresse << 8 | static_cast<std::uint32_t>(*wert);
    }
    return adresse;
}

using Ipv6 = std::array<std::uint16_t, 8>;

// An IPv6 address by the URL standard's parser: hex pieces of up to four digits, one "::" for a
// run of zero pieces, the last two pieces also in dotted decimal. Nothing when it is none.
std::optional<Ipv6> ipv6Lesen(std::string_view s) {
    Ipv6 stueck{};
    std::size_t n = 0;
    std::optional<std::size_t> luecke;
    if (s.starts_with("::")) {
        luecke = 0;
        s.remove_prefix(2);
    } else if (s.starts_with(':')) {
        return std::nullopt;
    }
    while (!s.empty()) {
        if (n == 8) return std::nullopt;
        if (s.front() == ':') {
            if (luecke) return std::nullopt;
            luecke = n;
            s.remove_prefix(1);
            continue;
        }
        const std::string_view teil = s.substr(0, s.find(':'));
        s.remove_prefix(teil.size());
        if (teil.find('.') != std::string_view::npos) {
            const std::optional<std::uint32_t> v4 = ipv4ImIpv6(teil);
            if (!v4 || !s.empty() || n > 6) return std::nullopt;
            stueck[n++] = static_cast<std::uint16_t>(*v4 >> 16);
            stueck[n++] = static_cast<std::uint16_t>(*v4 & 0xFFFF);
            break;
        }
        if (teil.empty() || teil.size() > 4 ||
            !std::all_of(teil.begin(), teil.end(), [](char c) { return hexWert(c) >= 0; }))
            return std::nullopt;
        unsigned wert = 0;
        for (char c : teil) wert = wert * 16 + static_cast<unsigned>(hexWert(c));
        stueck[n++] = static_cast<std::uint16_t>(wert);
        // A colon after a piece leads to the next one, or to a second colon.
        if (!s.empty()) {
            s.remove_prefix(1);
            if (s.empty()) return std::nullopt;
        }
    }
    // Eight pieces without "::", fewer with it: a "::" that stands for no piece is refused, as
    // Chromium 156 refuses it.
    if (luecke.has_value() == (n == 8)) return std::nullopt;
    if (!luecke) return stueck;
    // The pieces after "::" go to the end; zeros fill the gap.
    std::copy_backward(stueck.begin() + *luecke, stueck.begin() + n, stueck.end());
    std::fill(stueck.begin() + *luecke, stueck.end() - (n - *luecke), std::uint16_t{0});
    return stueck;
}

// The URL standard's serialization: hex pieces in lower case without leading zeros, the first
// of the longest runs of two or more zero pieces as "::".
std::string ipv6Schreiben(const Ipv6& stueck) {
    std::size_t anfang = stueck.size(), laenge = 1;
    for (std::size_t i = 0; i < stueck.size();) {
        std::size_t ende = i;
        while (ende < stueck.size() && stueck[ende] == 0) ++ende;
        if (ende - i > laenge) anfang = i, laenge = ende - i;
        i = ende > i ? ende : i + 1;
    }
    std::string r = "[";
    for (std::size_t i = 0; i < stueck.size(); ++i) {
        if (i == anfang) {
            r += i == 0 ? "::" : ":";
            i += laenge - 1;
            continue;
        }
        bool ziffer = false;
        for (int verschiebung = 12; verschiebung >= 0; verschiebung -= 4) {
            const unsigned d = (stueck[i] >> verschiebung) & 0xF;
            if (!ziffer && d == 0 && verschiebung > 0) continue;
            ziffer = true;
            r += "0123456789abcdef"[d];
        }
        if (i + 1 < stueck.size()) r += ':';
    }
    return r + "]";
}

bool istDezimalOderHex(std::string_view label) {
    if (label.empty()) return false;
    if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) return true;
    return label.find_first_not_of("0123456789") == std::string_view::npos;
}

bool istAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// "%XX" for one byte, in the capitals the URL parser writes.
void prozentAnhaengen(std::string& r, unsigned char c) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    r += '%';
    r += hex[c >> 4];
    r += hex[c & 0xF];
}

// What the browser keeps in a path as it is; everything else goes percent-encoded (measured
// with Chromium 156: '|', '^', '{', '}' and '`' are encoded, '~', '\'', '[' and ']' kept).
bool bleibtImPfad(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    constexpr std::string_view kodiert = "\"<>`{}|^";
    return kodiert.find(static_cast<char>(c)) == std::string_view::npos;
}

bool istPunkt(std::string_view segment) {
    return segment == "." || segment == "%2e" || segment == "%2E";
}

bool istPunktPunkt(std::string_view segment) {
    if (segment.size() < 2) return false;
    const std::size_t erster = segment[0] == '.' ? 1 : (istPunkt(segment.substr(0, 3)) ? 3 : 0);
    return erster != 0 && istPunkt(segment.substr(erster));
}

}  // namespace

std::string punycode(std::u32string_view label) {
    std::string ausgabe;
    for (char32_t c : label) {
        if (c < 0x80) ausgabe += static_cast<char>(c);
    }
    const std::size_t grundzahl = ausgabe.size();
    std::size_t erledigt = grundzahl;
    if (grundzahl > 0) ausgabe += '-';
    std::uint64_t n = kAnfangsN, delta = 0;
    std::uint32_t neigung = kAnfangsNeigung;
    while (erledigt < label.size()) {
        std::uint64_t m = UINT64_MAX;
        for (char32_t c : label) {
            if (c >= n && c < m) m = c;
        }
        if (m > 0x10FFFF) return {};
        delta += (m - n) * (erledigt + 1);
        n = m;
        for (char32_t c : label) {
            if (c < n) ++delta;
            if (c != n) continue;
            std::uint64_t q = delta;
            for (std::uint32_t k = kBasis;; k += kBasis) {
                const std::uint32_t t =
                    k <= neigung ? kTMin : (k >= neigung + kTMax ? kTMax : k - neigung);
                if (q < t) break;
                ausgabe += ziffer(static_cast<std::uint32_t>(t + (q - t) % (kBasis - t)));
                q = (q - t) / (kBasis - t);
            }
            ausgabe += ziffer(static_cast<std::uint32_t>(q));
            neigung = neigungAnpassen(delta, erledigt + 1, erledigt == grundzahl);
            delta = 0;
            ++erledigt;
        }
        ++delta;
        ++n;
    }
    return ausgabe;
}

std::string host(std::string_view roh) {
    const std::string klein = text::klein(prozentDekodieren(roh));
    if (klein.starts_with('[') && klein.ends_with(']') && istAscii(klein)) {
        // Older stamps and a server.json may write an address in any spelling; the browser
        // names it by the serialized one ("[::ffff:127.0.0.1]" as "[::ffff:7f00:1]").
        const std::optional<Ipv6> adresse =
            ipv6Lesen(std::string_view(klein).substr(1, klein.size() - 2));
        return adresse ? ipv6Schreiben(*adresse) : klein;
    }
    std::vector<std::string_view> labels = teilen(klein, '.');
    const std::string_view letztes =
        labels.size() > 1 && labels.back().empty() ? labels[labels.size() - 2] : labels.back();
    if (istDezimalOderHex(letztes)) {
        if (std::optional<std::string> adresse = ipv4(klein)) return *adresse;
    }
    std::string r;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) r += '.';
        const std::string_view label = labels[i];
        r += istAscii(label) ? std::string(label) : "xn--" + punycode(text::dekodieren(label));
    }
    return r;
}

std::string pfad(std::string_view roh) {
    std::string schraeg(roh);
    for (char& c : schraeg) {
        if (c == '\\') c = '/';
    }
    std::string_view rest = schraeg;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::vector<std::string> segmente;
    bool schraegAmEnde = false;
    for (std::string_view segment : teilen(rest, '/')) {
        schraegAmEnde = false;
        if (istPunkt(segment)) {
            schraegAmEnde = true;
        } else if (istPunktPunkt(segment)) {
            if (!segmente.empty()) segmente.pop_back();
            schraegAmEnde = true;
        } else {
            std::string kodiert;
            for (unsigned char c : segment) {
                if (bleibtImPfad(c)) {
                    kodiert += static_cast<char>(c);
                } else {
                    prozentAnhaengen(kodiert, c);
                }
            }
            segmente.push_back(std::move(kodiert));
        }
    }
    std::string r;
    for (const std::string& segment : segmente) r += "/" + segment;
    if (schraegAmEnde || r.empty()) r += '/';
    return r;
}

std::string appName(std::string_view adresse) {
    const WebTeile teile = webTeile(adresse).value_or(WebTeile{});
    const std::string_view pfadTeil =
        teile.danach.substr(0, std::min(teile.danach.find_first_of("?#"), teile.danach.size()));
    return host(teile.wirt) + "_" + pfad(pfadTeil);
}

namespace {

std::string prozentKodiertJenseitsAscii(std::string_view text) {
    std::string r;
    for (const unsigned char c : text) {
        if (c < 0x80) {
            r += static_cast<char>(c);
        } else {
            prozentAnhaengen(r, c);
        }
    }
    return r;
}

}  // namespace

std::string asciiAdresse(std::string_view adresse) {
    if (istAscii(adresse)) return std::string(adresse);
    const auto teile = webTeile(adresse);
    if (!teile) return prozentKodiertJenseitsAscii(adresse);
    const auto anfang = static_cast<std::size_t>(teile->wirt.data() - adresse.data());
    const std::string_view davor = adresse.substr(0, anfang);
    const std::string_view danach = adresse.substr(anfang + teile->wirt.size());
    const std::string wirt = istAscii(teile->wirt) ? std::string(teile->wirt) : host(teile->wirt);
    return prozentKodiertJenseitsAscii(davor) + wirt + prozentKodiertJenseitsAscii(danach);
}

}  // namespace quendrel::kanonisch
