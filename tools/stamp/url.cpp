// The form of the server address.
#include "url.h"

#include <arpa/inet.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stempel.h"
#include "text.h"

namespace quendrel::stempel {

bool formatZeichen(char32_t c) {
    // Unicode's format characters (general category Cf): bidirectional controls, zero-width
    // characters and joiners, the soft hyphen, invisible operators, tags, the byte-order mark.
    return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
           c == 0x890 || c == 0x891 || c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF0 && c <= 0xFFFB) || c == 0x110BD || c == 0x110CD ||
           (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

namespace {

// Characters that show nothing, though they are no format characters: variation selectors, the
// combining grapheme joiner, Mongolian selectors, Hangul fillers. A browser drops the first
// three kinds from a host, so "a" and "a" followed by one are the same host to it.
bool unsichtbar(char32_t c) {
    return formatZeichen(c) || c == 0x34F || (c >= 0x180B && c <= 0x180D) || c == 0x115F ||
           c == 0x1160 || c == 0x3164 || c == 0xFFA0 || (c >= 0xFE00 && c <= 0xFE0F);
}

// Look-alikes of ASCII letters and digits that a browser turns into them in a host (Unicode's
// compatibility forms): full-width "１２７" is 127 to it, so the host might be an IPv4 address.
// Nothing for other characters.
const char* asciiForm(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return "a full-width form of an ASCII character";
    if (c >= 0x1D400 && c <= 0x1D7FF) return "a mathematical form of a letter or digit";
    return nullptr;
}

std::string codepunkt(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Unicode's White_Space and the C0 and C1 controls.
bool leerOderSteuerzeichen(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::istLeerraum(c);
}

// A letter of any script, or one of the combining marks that belong to letters (the virama of
// Devanagari, an accent written after its letter), by the C library's Unicode tables. Taken
// from the built-in C.UTF-8 locale, never from the environment's.
bool buchstabe(char32_t c) {
    if (c < 0x80) return text::istAsciiBuchstabe(c);
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!unicode || unsichtbar(c)) return false;
    const auto breit = static_cast<wint_t>(c);
    if (::iswalnum_l(breit, unicode)) return true;
    const locale_t vorher = ::uselocale(unicode);
    const bool markierung =
        ::wcwidth(static_cast<wchar_t>(c)) == 0 && !::iswcntrl_l(breit, unicode);
    ::uselocale(vorher);
    return markierung;
}

bool ziffer(char32_t c) { return c >= '0' && c <= '9'; }

std::string utf8(std::u32string_view text) { return text::kodieren(text); }

bool adresseLesbar(int familie, std::u32string_view text) {
    unsigned char puffer[16];
    return ::inet_pton(familie, utf8(text).c_str(), puffer) == 1;
}

std::vector<std::u32string_view> etiketten(std::u32string_view host) {
    std::vector<std::u32string_view> teile;
    for (std::size_t anfang = 0;;) {
        const auto punkt = host.find('.', anfang);
        teile.push_back(host.substr(anfang, punkt == host.npos ? host.npos : punkt - anfang));
        if (punkt == host.npos) return teile;
        anfang = punkt + 1;
    }
}

bool hexZiffer(char32_t c) { return ziffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether a browser reads the host as an IPv4 address, by the URL standard's "ends in a number":
// its last label (a dot at the very end aside) is all digits, or "0x" and hex digits. Such a
// host is never looked up as a name; "0x7f.1", "2130706433" and "017700000001" are all 127.0.0.1.
bool endetInZahl(const std::vector<std::u32string_view>& teile) {
    std::u32string_view letzter = teile.back();
    if (letzter.empty() && teile.size() > 1) letzter = teile[teile.size() - 2];
    if (!letzter.empty() && std::all_of(letzter.begin(), letzter.end(), ziffer)) return true;
    return (letzter.starts_with(U"0x") || letzter.starts_with(U"0X")) &&
           std::all_of(letzter.begin() + 2, letzter.end(), hexZiffer);
}

Ergebnis<void> hostTextPruefen(std::u32string_view host) {
    if (host.empty()) return Fehler{"it names no host"};
    const std::string name = "its host " + lesbarerText(utf8(host));
    if (host.front() == '[') {
        if (host.back() != ']' || !adresseLesbar(AF_INET6, host.substr(1, host.size() - 2))) {
            return Fehler{name + " is no IPv6 address in brackets"};
        }
        return {};
    }
    for (char32_t c : host) {
        if (unsichtbar(c)) {
            return Fehler{name + " holds " + codepunkt(c) +
                          ", an invisible character (a bidirectional control, a zero-width or "
                          "other formatting character) that can make one host look like another"};
        }
        if (const char* form = asciiForm(c)) {
            return Fehler{name + " holds " + codepunkt(c) + ", " + form +
                          ", which browsers read as the plain one; write that instead"};
        }
        if (!buchstabe(c) && !ziffer(c) && c != '.' && c != '-') {
            return Fehler{
                name + " holds \"" + utf8(std::u32string(1, c)) +
                "\"; a host is a name of letters, digits, dots and hyphens or an IP address"};
        }
    }
    const auto teile = etiketten(host);
    if (endetInZahl(teile)) {
        // Dotted decimal alone: every other spelling of an address reads differently to people
        // than to the browser ("010.0.0.1" is 8.0.0.1 to it).
        if (teile.size() != 4 || !adresseLesbar(AF_INET, host)) {
            return Fehler{name +
                          " ends in a number, so browsers read it as an IPv4 address, and it is "
                          "no IPv4 address in the one form accepted (four decimal numbers from 0 "
                          "to 255, without leading zeros)"};
        }
        return {};
    }
    // One dot at the very end is the name's root, as in DNS: "a.example." is a.example.
    const std::size_t namensTeile =
        teile.size() > 1 && teile.back().empty() ? teile.size() - 1 : teile.size();
    for (std::size_t i = 0; i < namensTeile; ++i) {
        const auto teil = teile[i];
        if (teil.empty()) {
            return Fehler{name +
                          " has an empty label (two dots in a row, or a dot at its start), "
                          "which no host name has"};
        }
        if (teil.front() == '-' || teil.back() == '-') {
            return Fehler{name +
                          " has a label that begins or ends with \"-\", which no host "
                          "name has"};
        }
        if (teil.size() > 63) {
            return Fehler{name + " has a label longer than 63 characters, which no host name has"};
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
    if (auto host = hostTextPruefen(autoritaet.substr(0, doppelpunkt)); !host) return host;
    if (doppelpunkt != autoritaet.npos) {
        if (auto port = portPruefen(autoritaet.substr(doppelpunkt + 1)); !port) return port;
    }
    return pfadPruefen(rest.substr(pfadAnfang));
}

}  // namespace

Ergebnis<void> hostPruefen(std::string_view host) {
    if (!text::istUtf8(host)) return Fehler{"its host is not valid UTF-8"};
    return hostTextPruefen(text::dekodieren(host));
}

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
