// The form of the server address.
#include "url.h"

#include <arpa/inet.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdint>
#include <string>

#include "stempel.h"
#include "text.h"

namespace quendrel::stempel {

namespace {

// Unicode's White_Space and the C0 and C1 controls.
bool leerOderSteuerzeichen(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::istLeerraum(c);
}

// Invisible characters that steer the display (bidirectional overrides, joiners, tags): no part
// of any script's letters, and the stuff of look-alike names.
bool formatZeichen(char32_t c) {
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF0 && c <= 0xFFFF) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// A letter of any script, or one of the combining marks that belong to letters (the virama of
// Devanagari, an accent written after its letter), by the C library's Unicode tables. Taken
// from the built-in C.UTF-8 locale, never from the environment's.
bool buchstabe(char32_t c) {
    if (c < 0x80) return text::istAsciiBuchstabe(c);
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!unicode || formatZeichen(c)) return false;
    const auto breit = static_cast<wint_t>(c);
    if (::iswalnum_l(breit, unicode)) return true;
    const locale_t vorher = ::uselocale(unicode);
    const bool markierung =
        ::wcwidth(static_cast<wchar_t>(c)) == 0 && !::iswcntrl_l(breit, unicode);
    ::uselocale(vorher);
    return markierung;
}

bool ziffer(char32_t c) { return c >= '0' && c <= '9'; }

// Digits and dots alone are read as an IPv4 address by every browser.
bool wieIpv4(std::u32string_view host) {
    return host.find_first_not_of(U"0123456789.") == host.npos;
}

std::string utf8(std::u32string_view text) { return text::kodieren(text); }

bool adresseLesbar(int familie, std::u32string_view text) {
    unsigned char puffer[16];
    return ::inet_pton(familie, utf8(text).c_str(), puffer) == 1;
}

Ergebnis<void> hostPruefen(std::u32string_view host) {
    if (host.empty()) return Fehler{"it names no host"};
    if (host.front() == '[') {
        if (host.back() != ']' || !adresseLesbar(AF_INET6, host.substr(1, host.size() - 2))) {
            return Fehler{"its host " + utf8(host) + " is no IPv6 address in brackets"};
        }
        return {};
    }
    if (wieIpv4(host)) {
        if (!adresseLesbar(AF_INET, host)) {
            return Fehler{
                "its host " + utf8(host) +
                " is no IPv4 address (four numbers from 0 to 255, without leading zeros)"};
        }
        return {};
    }
    for (char32_t c : host) {
        if (!buchstabe(c) && !ziffer(c) && c != '.' && c != '-') {
            return Fehler{
                "its host " + utf8(host) + " holds \"" + utf8(std::u32string(1, c)) +
                "\"; a host is a name of letters, digits, dots and hyphens or an IP address"};
        }
    }
    return {};
}

Ergebnis<void> portPruefen(std::u32string_view port) {
    std::uint32_t wert = 0;
    for (char32_t c : port) {
        if (!ziffer(c)) return Fehler{"its port " + utf8(port) + " is not a number"};
        wert = std::min<std::uint32_t>(wert * 10 + (c - '0'), 100000);
    }
    if (port.empty() || wert < 1 || wert > 65535) {
        return Fehler{"its port \"" + utf8(port) + "\" is not from 1 to 65535"};
    }
    return {};
}

Ergebnis<void> pfadPruefen(std::u32string_view pfad) {
    // Browsers read a backslash in an http(s) path as a slash.
    if (pfad.ends_with(U"/") || pfad.ends_with(U"\\")) {
        return Fehler{"it ends in \"" + utf8(pfad.substr(pfad.size() - 1)) +
                      "\", and the launcher appends \"/app\" (drop the slash)"};
    }
    return {};
}

Ergebnis<void> teilePruefen(std::u32string_view folge, bool mitPin) {
    const auto trenner = folge.find(U"://");
    std::u32string schema(folge.substr(0, trenner == folge.npos ? 0 : trenner));
    for (char32_t& c : schema) c = text::asciiKlein(c);
    if (schema != U"http" && schema != U"https") {
        return Fehler{"it does not begin with http:// or https://"};
    }
    if (mitPin && schema == U"http")
        return Fehler{"a pin needs https: it means nothing without TLS"};

    const auto rest = folge.substr(trenner + 3);
    const auto pfadAnfang = std::min(rest.find('/'), rest.size());
    const auto autoritaet = rest.substr(0, pfadAnfang);
    if (autoritaet.find('@') != autoritaet.npos) {
        return Fehler{
            "it holds a user name or password (\"@\"), which must never sit in a download"};
    }
    // The port's colon is the last one outside an IPv6 address's brackets.
    const auto klammerEnde = autoritaet.starts_with(U"[") ? autoritaet.find(']') : 0;
    if (klammerEnde == autoritaet.npos) return Fehler{"its IPv6 address lacks the closing \"]\""};
    const auto doppelpunkt = autoritaet.find(':', klammerEnde);
    if (auto host = hostPruefen(autoritaet.substr(0, doppelpunkt)); !host) return host;
    if (doppelpunkt != autoritaet.npos) {
        if (auto port = portPruefen(autoritaet.substr(doppelpunkt + 1)); !port) return port;
    }
    return pfadPruefen(rest.substr(pfadAnfang));
}

}  // namespace

Ergebnis<void> urlPruefen(std::string_view url, bool mitPin) {
    if (url.empty()) return Fehler{"the URL is empty"};
    if (!text::istUtf8(url)) return Fehler{"the URL is not valid UTF-8"};
    const std::u32string folge = text::dekodieren(url);
    const std::string wo = "the URL " + lesbarerText(url) + " ";
    for (char32_t c : folge) {
        if (leerOderSteuerzeichen(c))
            return Fehler{wo + "holds white space or a control character"};
        if (c == '?' || c == '#') {
            return Fehler{wo + "holds a query or fragment (\"" +
                          std::string(1, static_cast<char>(c)) +
                          "\"), where the launcher's \"/app\" would land"};
        }
    }
    if (auto teile = teilePruefen(folge, mitPin); !teile)
        return Fehler{wo + "is refused: " + teile.fehler()};
    return {};
}

}  // namespace quendrel::stempel
