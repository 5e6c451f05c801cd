// The form of the server address.
#include "url.h"

#include <arpa/inet.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kanonische_adresse.h"
#include "stempel.h"
#include "text.h"

namespace quendrel::stempel {

bool formatZeichen(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR; }

namespace {

std::string codepunkt(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string codepunkte(std::u32string_view folge) {
    std::string text;
    for (char32_t c : folge) text += (text.empty() ? "" : " ") + codepunkt(c);
    return text;
}

// Unicode's White_Space and the C0 and C1 controls.
bool leerOderSteuerzeichen(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::istLeerraum(c);
}

bool ziffer(char32_t c) { return c >= '0' && c <= '9'; }

std::string utf8(std::u32string_view text) { return text::kodieren(text); }

template <typename Text>
std::vector<Text> etiketten(Text host) {
    std::vector<Text> teile;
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
bool endetInZahl(const std::vector<std::string_view>& teile) {
    std::string_view letzter = teile.back();
    if (letzter.empty() && teile.size() > 1) letzter = teile[teile.size() - 2];
    if (!letzter.empty() && std::all_of(letzter.begin(), letzter.end(), ziffer)) return true;
    return (letzter.starts_with("0x") || letzter.starts_with("0X")) &&
           std::all_of(letzter.begin() + 2, letzter.end(), hexZiffer);
}

// The 16 bytes of an IPv6 address as the URL standard's serializer writes them: hex pieces in
// lower case without leading zeros, the first longest run of two or more zero pieces as "::".
std::string ipv6Text(const std::array<unsigned char, 16>& bytes) {
    std::array<unsigned, 8> teile{};
    for (std::size_t i = 0; i < 8; ++i) teile[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
    std::size_t lauf = 8, laenge = 1;  // the run to compress: none
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && teile[j] == 0) ++j;
        if (j - i > laenge) lauf = i, laenge = j - i;
        i = j == i ? i + 1 : j;
    }
    std::string text;
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == lauf) {
            text += i == 0 ? "::" : ":";
            i += laenge - 1;
            continue;
        }
        char teil[8];
        std::snprintf(teil, sizeof teil, "%x", teile[i]);
        text += teil;
        if (i != 7) text += ':';
    }
    return text;
}

Ergebnis<void> ipv6Pruefen(std::string_view host, const std::string& name) {
    std::array<unsigned char, 16> bytes{};
    const std::string innen(host.substr(1, host.size() - 2));
    if (!host.ends_with(']') || ::inet_pton(AF_INET6, innen.c_str(), bytes.data()) != 1)
        return Fehler{name + " is no IPv6 address in brackets"};
    // The browser names the host in this form alone (the app window's id among others), so
    // another spelling would be another host to everything that compares hosts as text.
    const std::string kanonisch = "[" + ipv6Text(bytes) + "]";
    if (kanonisch != host) {
        return Fehler{name + " is not written as browsers write the address; write " +
                      lesbarerText(kanonisch) + " instead"};
    }
    return {};
}

// UTS #46 processing as Chromium opens it (nontransitional, the bidi rule), with the joiner
// rule on top; the DNS lengths are reported by it as well and counted here, unlike there.
const UIDNA* idna() {
    struct Schliessen {
        void operator()(UIDNA* p) const { uidna_close(p); }
    };
    static const std::unique_ptr<UIDNA, Schliessen> offen = [] {
        UErrorCode fehler = U_ZERO_ERROR;
        UIDNA* p =
            uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                            &fehler);
        return std::unique_ptr<UIDNA, Schliessen>(U_SUCCESS(fehler) ? p : nullptr);
    }();
    return offen.get();
}

struct Verarbeitet {
    std::string text;
    std::uint32_t fehler = 0;  // UIDNA_ERROR_… bits
};

// The host through that processing, to its ASCII form or its Unicode form.
std::optional<Verarbeitet> verarbeiten(std::string_view host, bool ascii) {
    const UIDNA* p = idna();
    if (!p) return std::nullopt;
    Verarbeitet ergebnis;
    ergebnis.text.resize(host.size() * 4 + 16);
    for (;;) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const auto laenge = static_cast<int32_t>(std::min<std::size_t>(host.size(), INT32_MAX));
        const auto platz = static_cast<int32_t>(ergebnis.text.size());
        const int32_t n =
            ascii ? uidna_nameToASCII_UTF8(p, host.data(), laenge, ergebnis.text.data(), platz,
                                           &info, &status)
                  : uidna_nameToUnicodeUTF8(p, host.data(), laenge, ergebnis.text.data(), platz,
                                            &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            ergebnis.text.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        ergebnis.text.resize(static_cast<std::size_t>(n));
        ergebnis.fehler = info.errors;
        return ergebnis;
    }
}

// What the browser makes of one character on its own, ASCII letters lower-cased: the character
// itself unless it maps it to others or drops it. By the mapping data of ICU's UTS #46
// processing, which leave the characters that nontransitional processing keeps (U+00DF, the
// joiners) as they are, and a disallowed one as U+FFFD.
std::u32string abgebildet(char32_t c) {
    if (c < 0x80) return std::u32string(1, text::asciiKlein(c));
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* const abbildung =
        unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
    UChar ein[2];
    int32_t laenge = 0;
    U16_APPEND_UNSAFE(ein, laenge, static_cast<UChar32>(c));
    std::array<UChar, 64> aus{};
    status = U_ZERO_ERROR;
    const int32_t n =
        abbildung ? unorm2_normalize(abbildung, ein, laenge, aus.data(), aus.size(), &status) : 0;
    if (!abbildung || U_FAILURE(status)) return std::u32string(1, c);
    std::u32string form;
    for (int32_t i = 0; i < n;) {
        UChar32 zeichen;
        U16_NEXT(aus.data(), i, n, zeichen);
        form += static_cast<char32_t>(zeichen);
    }
    return form;
}

// The host as the browser would have to read it for it to be the host written: ASCII letters
// lower-cased, each label beyond ASCII in Punycode as it stands.
std::string alsGeschrieben(std::string_view host) {
    std::string text;
    for (const auto etikett : etiketten(host)) {
        if (etikett.data() != host.data()) text += '.';
        if (std::all_of(etikett.begin(), etikett.end(), [](char c) { return c >= 0; })) {
            for (char c : etikett) text += text::asciiKlein(c);
        } else {
            text += "xn--" + kanonisch::punycode(text::dekodieren(etikett));
        }
    }
    return text;
}

// Why the browser reads another host than the one written: the first character it maps or
// drops, else the first run it composes (Unicode's normalization form C).
std::string abweichung(std::u32string_view host, std::string_view ascii, const std::string& name) {
    for (char32_t c : host) {
        const std::u32string form = abgebildet(c);
        if (form == std::u32string(1, c < 0x80 ? text::asciiKlein(c) : c)) continue;
        if (form.empty()) {
            return name + " holds " + codepunkt(c) +
                   ", which the browser drops from a host: it opens the host without it";
        }
        return name + " holds " + codepunkt(c) + ", which is mapped to " +
               lesbarerText(utf8(form)) + " by the browser: write that instead";
    }
    const auto unicode = verarbeiten(utf8(host), false);
    const std::u32string gelesen = unicode ? text::dekodieren(unicode->text) : U"";
    std::size_t vorn = 0, hinten = 0;
    while (vorn < host.size() && vorn < gelesen.size() &&
           text::asciiKlein(host[vorn]) == gelesen[vorn])
        ++vorn;
    while (hinten < host.size() - vorn && hinten < gelesen.size() - vorn &&
           host[host.size() - 1 - hinten] == gelesen[gelesen.size() - 1 - hinten])
        ++hinten;
    if (vorn + hinten == host.size() && vorn + hinten == gelesen.size())
        return name + " is " + lesbarerText(ascii) + " to the browser: write that instead";
    return name + " holds " + codepunkte(host.substr(vorn, host.size() - vorn - hinten)) +
           ", which the browser composes into " +
           codepunkte(std::u32string_view(gelesen).substr(vorn, gelesen.size() - vorn - hinten)) +
           " (Unicode's normalization form C): write that instead";
}

// The first label that brings `fehler` on its own, quoted; empty when none does alone.
std::string etikettMit(std::string_view host, std::uint32_t fehler) {
    for (const auto etikett : etiketten(host)) {
        const auto allein = verarbeiten(etikett, true);
        if (allein && (allein->fehler & fehler)) return " " + lesbarerText(etikett);
    }
    return "";
}

// The first character that brings `fehler` on its own.
std::string zeichenMit(std::u32string_view host, std::uint32_t fehler) {
    for (char32_t c : host) {
        const auto allein = verarbeiten(utf8(std::u32string(1, c)), true);
        if (allein && (allein->fehler & fehler)) return " " + codepunkt(c);
    }
    return "";
}

// The first label that begins with a combining mark once the characters the browser drops are
// gone, as the code point of that mark.
std::string markeAmAnfang(std::u32string_view host) {
    for (const auto etikett : etiketten(host)) {
        for (char32_t c : etikett) {
            if (abgebildet(c).empty()) continue;
            if (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) return ", " + codepunkt(c);
            break;
        }
    }
    return "";
}

// What DNS cannot hold, in the host's ASCII form: a label beyond 63 bytes, a name beyond 253.
std::string laengenGrund(std::string_view ascii, const std::string& name) {
    for (const auto etikett : etiketten(ascii)) {
        if (etikett.size() > 63) {
            return name + " has a label of " + std::to_string(etikett.size()) +
                   " bytes in its ASCII form " + lesbarerText(etikett) +
                   ", longer than the 63 that DNS can hold";
        }
    }
    return name + " is " + std::to_string(ascii.size()) +
           " bytes long in its ASCII form, longer than the 253 that DNS can hold";
}

// The reason, in words, for the first of ICU's errors, for a host the browser refuses or DNS
// cannot hold. Empty labels and hyphens are the tool's own rules, checked before.
std::optional<std::string> idnaGrund(std::string_view host, const Verarbeitet& ascii,
                                     const std::string& name) {
    const std::uint32_t fehler =
        ascii.fehler &
        ~static_cast<std::uint32_t>(UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4);
    if (fehler == 0) return std::nullopt;
    const std::u32string folge = text::dekodieren(host);
    const std::string ablehnt = ", so the browser refuses the address";
    if (fehler & UIDNA_ERROR_DISALLOWED) {
        return name + " holds" + zeichenMit(folge, UIDNA_ERROR_DISALLOWED) +
               ", a character IDNA disallows in a host name" + ablehnt;
    }
    if (fehler & UIDNA_ERROR_LEADING_COMBINING_MARK) {
        return name + " has a label that begins with a combining mark" + markeAmAnfang(folge) +
               ablehnt;
    }
    if (fehler & UIDNA_ERROR_PUNYCODE) {
        return name + " has a label" + etikettMit(host, UIDNA_ERROR_PUNYCODE) +
               " that begins with \"xn--\" and is no valid Punycode" + ablehnt;
    }
    if (fehler & UIDNA_ERROR_INVALID_ACE_LABEL) {
        return name + " has a label" + etikettMit(host, UIDNA_ERROR_INVALID_ACE_LABEL) +
               " whose Punycode decodes to a label IDNA does not allow (mapped, not normalized "
               "or with a disallowed character)";
    }
    if (fehler & UIDNA_ERROR_BIDI) {
        const std::string etikett = etikettMit(host, UIDNA_ERROR_BIDI);
        return name + (etikett.empty() ? "" : " has a label" + etikett + " that") +
               " breaks IDNA's bidi rule (right-to-left characters, or digits, in an order that "
               "could display differently from the host)" +
               ablehnt;
    }
    if (fehler & UIDNA_ERROR_CONTEXTJ) {
        const auto joiner = std::find_if(folge.begin(), folge.end(),
                                         [](char32_t c) { return c == 0x200C || c == 0x200D; });
        return name + " holds" + (joiner == folge.end() ? "" : " " + codepunkt(*joiner)) +
               ", a zero-width joiner or non-joiner, where IDNA's joiner rule does not allow one (it would make one host look like "
               "another)";
    }
    if (fehler & (UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG))
        return laengenGrund(ascii.text, name);
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%x", static_cast<unsigned>(fehler));
    return name + " is refused by IDNA processing (errors " + bits + ")";
}

// Dotted decimal alone: every other spelling of an address reads differently to people than to
// the browser ("010.0.0.1" is 8.0.0.1 to it). `gelesen` is the host as the browser reads it.
Ergebnis<void> ipv4Pruefen(std::string_view host, std::string_view gelesen,
                           const std::string& name) {
    unsigned char puffer[4];
    if (etiketten(gelesen).size() == 4 &&
        ::inet_pton(AF_INET, std::string(gelesen).c_str(), puffer) == 1)
        return {};
    const std::string liest = gelesen == alsGeschrieben(host)
                                  ? ""
                                  : ", which the browser reads as " + lesbarerText(gelesen) + ",";
    return Fehler{name + liest +
                  " ends in a number, so browsers read it as an IPv4 address, and it is no IPv4 "
                  "address in the one form accepted (four decimal numbers from 0 to 255, without "
                  "leading zeros)"};
}

// The tool's own rules for a name: no empty label, none beginning or ending with a hyphen.
Ergebnis<void> etikettenPruefen(std::string_view host, const std::string& name) {
    auto teile = etiketten(host);
    // One dot at the very end is the name's root, as in DNS: "a.example." is a.example.
    if (teile.size() > 1 && teile.back().empty()) teile.pop_back();
    for (const auto teil : teile) {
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
    }
    return {};
}

// A name of letters of any script, marks that belong to them, digits, dots and hyphens, and the
// joiners where IDNA's joiner rule has let them pass; the symbols IDNA still allows (U+20AC,
// emoji) stay out.
Ergebnis<void> zeichenPruefen(std::u32string_view host, const std::string& name) {
    for (char32_t c : host) {
        const bool erlaubt = c < 0x80
                                 ? text::istAsciiBuchstabe(c) || ziffer(c) || c == '.' || c == '-'
                                 : (U_GET_GC_MASK(static_cast<UChar32>(c)) &
                                    (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0 ||
                                       c == 0x200C || c == 0x200D;
        if (!erlaubt) {
            return Fehler{
                name + " holds " + lesbarerText(utf8(std::u32string(1, c))) +
                "; a host is a name of letters, digits, dots and hyphens or an IP address"};
        }
    }
    return {};
}

Ergebnis<void> namePruefen(std::string_view host, const std::string& name) {
    const std::u32string folge = text::dekodieren(host);
    // What the URL parser itself refuses or reads otherwise ("%", "\\", "_") comes first.
    for (char32_t c : folge) {
        if (c < 0x80) {
            if (auto zeichen = zeichenPruefen(std::u32string(1, c), name); !zeichen) return zeichen;
        }
    }
    const auto ascii = verarbeiten(host, true);
    if (!ascii) return Fehler{"ICU cannot process " + name};
    const bool adresse = endetInZahl(etiketten(std::string_view(ascii->text)));
    auto form = adresse ? ipv4Pruefen(host, ascii->text, name) : etikettenPruefen(host, name);
    if (!form) return form;
    if (auto grund = idnaGrund(host, *ascii, name)) return Fehler{*grund};
    if (ascii->text != alsGeschrieben(host)) return Fehler{abweichung(folge, ascii->text, name)};
    return adresse ? Ergebnis<void>{} : zeichenPruefen(folge, name);
}

Ergebnis<void> portPruefen(std::u32string_view port) {
    std::uint32_t wert = 0;
    for (char32_t c : port) {
        if (!ziffer(c)) return Fehler{"its port " + lesbarerText(utf8(port)) + " is not a number"};
        wert = std::min<std::uint32_t>(wert * 10 + (c - '0'), 100000);
    }
    if (port.empty() || wert < 1 || wert > 65535) {
        return Fehler{"its port " + lesbarerText(utf8(port)) + " is not from 1 to 65535"};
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
    if (auto host = hostPruefen(utf8(autoritaet.substr(0, doppelpunkt))); !host) return host;
    if (doppelpunkt != autoritaet.npos) {
        if (auto port = portPruefen(autoritaet.substr(doppelpunkt + 1)); !port) return port;
    }
    return pfadPruefen(rest.substr(pfadAnfang));
}

}  // namespace

Ergebnis<void> hostPruefen(std::string_view host) {
    if (host.empty()) return Fehler{"it names no host"};
    if (!text::istUtf8(host)) return Fehler{"its host is not valid UTF-8"};
    const std::string name = "its host " + lesbarerText(host);
    if (host.front() == '[') return ipv6Pruefen(host, name);
    return namePruefen(host, name);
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
