// The server address: what the launcher can open once it appends "/app", and nothing else.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>

#include "text.h"
#include "url.h"

namespace quendrel::stempel {
namespace {

struct UrlFall {
    const char* name;
    std::string url;
    bool mitPin;
    const char* grund;  // nullptr: accepted; else a part of the refusal
};

void PrintTo(const UrlFall& fall, std::ostream* os) { *os << fall.name; }

class UrlPruefen : public ::testing::TestWithParam<UrlFall> {};

TEST_P(UrlPruefen, NurWasDerLauncherOeffnenKann) {
    const auto ergebnis = urlPruefen(GetParam().url, GetParam().mitPin);
    if (!GetParam().grund) {
        EXPECT_TRUE(ergebnis) << ergebnis.fehler();
        return;
    }
    ASSERT_FALSE(ergebnis);
    EXPECT_NE(ergebnis.fehler().find(GetParam().grund), std::string::npos) << ergebnis.fehler();
    EXPECT_EQ(ergebnis.fehler().find('\n'), std::string::npos) << ergebnis.fehler();
    // The message goes to a terminal: an override in it would turn the rest of the line around.
    for (char32_t c : text::dekodieren(ergebnis.fehler())) {
        EXPECT_FALSE(formatZeichen(c) || c < 0x20) << ergebnis.fehler();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Angenommen, UrlPruefen,
    ::testing::Values(
        UrlFall{"https", "https://chat.example.org", true, nullptr},
        UrlFall{"httpOhnePin", "http://chat.example.org", false, nullptr},
        UrlFall{"schemaGross", "HTTPS://chat.example.org", true, nullptr},
        UrlFall{"schemaGemischt", "hTtP://a.example", false, nullptr},
        UrlFall{"hostGross", "https://Chat.Example.ORG", false, nullptr},
        UrlFall{"bindestrichUndZiffern", "https://chat-2.example-3.org", false, nullptr},
        UrlFall{"einzelnerName", "https://localhost", false, nullptr},
        UrlFall{"umlaut", "https://m\xC3\xBCnchen.example", false, nullptr},
        UrlFall{"kyrillisch", "https://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example",
                false, nullptr},
        UrlFall{"chinesisch", "https://\xE4\xB8\xAD\xE6\x96\x87.example", false, nullptr},
        UrlFall{
            "devanagariMitVirama",
            "https://\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80.example",
            false, nullptr},
        UrlFall{"akzentVorkomponiert", "https://caf\xC3\xA9.example", false, nullptr},
        UrlFall{"buecher",
                "https://b\xC3\xBC"
                "cher.example",
                false, nullptr},
        UrlFall{"buecherPunycode", "https://xn--bcher-kva.example", false, nullptr},
        UrlFall{"punycodeGross", "https://XN--BCHER-KVA.example", false, nullptr},
        UrlFall{"grossbuchstabenAscii", "https://CHAT.Example.org", false, nullptr},
        // Kept as written, as the browser keeps them (nontransitional processing).
        UrlFall{"scharfesS",
                "https://stra\xC3\x9F"
                "e.example",
                false, nullptr},
        UrlFall{"verbinderNachVirama",
                "https://\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7.example", false, nullptr},
        UrlFall{"arabisch", "https://\xD9\x85\xD8\xAB\xD8\xA7\xD9\x84.example", false, nullptr},
        UrlFall{"portMitName", "https://chat.example.org:8443", false, nullptr},
        UrlFall{"ipv4", "https://192.168.1.10", true, nullptr},
        UrlFall{"ipv4Grenzen", "https://0.0.0.0:1", false, nullptr},
        UrlFall{"ipv4Hoechste", "https://255.255.255.255", false, nullptr},
        UrlFall{"ipv6", "https://[2001:db8::1]", true, nullptr},
        UrlFall{"ipv6MitPort", "https://[::1]:8443", false, nullptr},
        UrlFall{"ipv6Schleife", "https://[::1]", false, nullptr},
        UrlFall{"ipv6MitIpv4", "https://[::ffff:7f00:1]", false, nullptr},
        UrlFall{"portEins", "https://a.example:1", false, nullptr},
        UrlFall{"portHoechster", "https://a.example:65535", false, nullptr},
        UrlFall{"portMitNullen", "https://a.example:08443", false, nullptr},
        UrlFall{"pfad", "https://a.example/chat/raum-1", false, nullptr},
        UrlFall{"pfadMitPortUndProzent", "https://a.example:8443/a%20b/%C3%BC", false, nullptr},
        UrlFall{"pfadNichtAscii", "https://a.example/r\xC3\xA4ume", false, nullptr},
        // Where no host is, what steers the display is the server's business; --show escapes it.
        UrlFall{"bidiImPfad",
                "https://a.example/\xE2\x80\xAE"
                "gpj.exe",
                false, nullptr},
        UrlFall{"nullbreitImPfad",
                "https://a.example/a\xE2\x80\x8B"
                "b",
                false, nullptr},
        // Digits and "0x" that do not end the host leave it a name.
        UrlFall{"zifferEtikett", "https://123.example", false, nullptr},
        UrlFall{"hexVorneImNamen", "https://0x7f.example", false, nullptr},
        UrlFall{"hexAehnlichesEnde", "https://a.0xg", false, nullptr},
        UrlFall{"etikett63", "https://" + std::string(63, 'a') + ".example", false, nullptr},
        UrlFall{"punycode", "https://xn--mnchen-3ya.example", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Abgelehnt, UrlPruefen,
    ::testing::Values(
        UrlFall{"leer", "", false, "the URL is empty"},
        UrlFall{"ohneSchema", "chat.example.org", false, "http:// or https://"},
        UrlFall{"anderesSchema", "ftp://chat.example.org", false, "http:// or https://"},
        UrlFall{"schemaOhneSchraegstriche", "https:chat.example.org", false, "http:// or https://"},
        UrlFall{"nurEinSchraegstrich", "https:/chat.example.org", false, "http:// or https://"},
        UrlFall{"schemaMitLeerzeichen", " https://a.example", false, "white space"},
        UrlFall{"httpMitPin", "http://chat.example.org", true, "a pin needs https"},
        UrlFall{"httpGrossMitPin", "HTTP://chat.example.org", true, "a pin needs https"},
        UrlFall{"ohneHost", "https://", false, "no host"},
        UrlFall{"ohneHostMitPfad", "https:///app", false, "no host"},
        UrlFall{"ohneHostMitPort", "https://:443", false, "no host"},
        UrlFall{"benutzer", "https://ich@a.example", false, "user name or password"},
        UrlFall{"benutzerUndKennwort", "https://ich:geheim@a.example", false,
                "user name or password"},
        UrlFall{"leererBenutzer", "https://@a.example", false, "user name or password"},
        UrlFall{"unterstrich", "https://a_b.example", false, "holds \"_\""},
        UrlFall{"rueckstrichImHost", "https://a.example\\b", false, "holds \"\\\\\""},
        UrlFall{"prozentImHost", "https://a%2eexample", false, "holds \"%\""},
        UrlFall{"euroZeichen", "https://\xE2\x82\xAC.example", false, "holds \"\xE2\x82\xAC\""},
        UrlFall{"breiterSchraegstrich",
                "https://a.example\xEF\xBC\x8F"
                "b",
                false, "holds"},
        UrlFall{"hexErstesTeil", "https://0x7f.0.0.1", false, "ends in a number"},
        UrlFall{"hexGanz", "https://0x7f000001", false, "ends in a number"},
        UrlFall{"oktalGanz", "https://017700000001", false, "ends in a number"},
        UrlFall{"dezimalGanz", "https://2130706433", false, "ends in a number"},
        UrlFall{"oktalErstesTeil", "https://010.0.0.1", false, "ends in a number"},
        UrlFall{"zweiTeile", "https://127.1", false, "ends in a number"},
        UrlFall{"nameMitZahlAmEnde", "https://a.example.123", false, "ends in a number"},
        UrlFall{"nameMitHexAmEnde", "https://a.example.0x1F", false, "ends in a number"},
        UrlFall{"nurHexVorsatzAmEnde", "https://a.0x", false, "ends in a number"},
        UrlFall{"ipv4MitPunktAmEnde", "https://1.2.3.4.", false, "ends in a number"},
        UrlFall{"leeresEtikett", "https://a..b", false, "has an empty label"},
        UrlFall{"punktAmAnfang", "https://.a.example", false, "has an empty label"},
        UrlFall{"punktAmEnde", "https://a.example.", false, nullptr},
        UrlFall{"zweiPunkteAmEnde", "https://a.example..", false, "has an empty label"},
        UrlFall{"nurPunkt", "https://.", false, "has an empty label"},
        UrlFall{"nurBindestrich", "https://-", false, "begins or ends with \"-\""},
        UrlFall{"bindestrichVorne", "https://-a.example", false, "begins or ends with \"-\""},
        UrlFall{"bindestrichHinten", "https://a-.example", false, "begins or ends with \"-\""},
        UrlFall{"etikett64", "https://" + std::string(64, 'a') + ".example", false,
                "has a label of 64 bytes in its ASCII form"},
        UrlFall{"ipv4ZuGross", "https://192.168.1.256", false, "no IPv4 address"},
        UrlFall{"ipv4DreiTeile", "https://192.168.1", false, "no IPv4 address"},
        UrlFall{"ipv4FuenfTeile", "https://1.2.3.4.5", false, "no IPv4 address"},
        UrlFall{"ipv4FuehrendeNull", "https://010.1.1.1", false, "no IPv4 address"},
        UrlFall{"ipv4LeererTeil", "https://1..2.3", false, "no IPv4 address"},
        UrlFall{"nurZiffern", "https://3232235777", false, "no IPv4 address"},
        UrlFall{"ipv6OhneKlammern", "https://2001:db8::1", false, "no IPv4 address"},
        UrlFall{"ipv6OhneSchlussklammer", "https://[::1", false, "closing \"]\""},
        UrlFall{"ipv6Falsch", "https://[2001:db8::g]", false, "no IPv6 address"},
        UrlFall{"ipv6Leer", "https://[]", false, "no IPv6 address"},
        UrlFall{"ipv6MitZone", "https://[fe80::1%25eth0]", false, "no IPv6 address"},
        UrlFall{"ipv6Nachlauf", "https://[::1]x", false, "no IPv6 address"},
        UrlFall{"portNull", "https://a.example:0", false, "not from 1 to 65535"},
        UrlFall{"portZuGross", "https://a.example:65536", false, "not from 1 to 65535"},
        UrlFall{"portRiesig", "https://a.example:99999999999999999999", false,
                "not from 1 to 65535"},
        UrlFall{"portLeer", "https://a.example:", false, "not from 1 to 65535"},
        UrlFall{"portLeerMitPfad", "https://a.example:/x", false, "not from 1 to 65535"},
        UrlFall{"portBuchstaben", "https://a.example:http", false, "not a number"},
        UrlFall{"portNegativ", "https://a.example:-1", false, "not a number"},
        UrlFall{"zweiPorts", "https://a.example:1:2", false, "not a number"},
        UrlFall{"schraegstrichAmEnde", "https://a.example/", false, "ends in \"/\""},
        UrlFall{"pfadMitSchraegstrichAmEnde", "https://a.example/chat/", false, "ends in \"/\""},
        UrlFall{"rueckstrichAmEnde", "https://a.example/chat\\", false, "ends in \"\\\""},
        UrlFall{"portUndSchraegstrich", "https://a.example:8443/", false, "ends in \"/\""},
        UrlFall{"abfrage", "https://a.example/chat?raum=1", false, "query or fragment"},
        UrlFall{"leereAbfrage", "https://a.example?", false, "query or fragment"},
        UrlFall{"fragment", "https://a.example/#start", false, "query or fragment"},
        UrlFall{"leerzeichenImPfad", "https://a.example/a b", false, "white space"},
        UrlFall{"tabulator", "https://a.example/a\tb", false, "white space"},
        UrlFall{"zeilenvorschubAmEnde", "https://a.example\n", false, "white space"},
        UrlFall{"nullByte", std::string("https://a.example/\0", 19), false, "control character"},
        UrlFall{"entf", "https://a.example/\x7F", false, "control character"},
        UrlFall{"c1Steuerzeichen", "https://a.example/\xC2\x85", false, "control character"},
        UrlFall{"geschuetztesLeerzeichen", "https://a.example/\xC2\xA0", false, "white space"},
        UrlFall{"ideographischesLeerzeichen", "https://a.example/\xE3\x80\x80", false,
                "white space"},
        UrlFall{"zeilentrenner", "https://a.example/\xE2\x80\xA8", false, "white space"},
        UrlFall{"keinUtf8", "https://a.example/\xC3", false, "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hosts a browser reads otherwise than written, or refuses; each named for the reason and the
// character. Processing is ICU's UTS #46, as the browser's.
INSTANTIATE_TEST_SUITE_P(
    WieDerBrowserLiest, UrlPruefen,
    ::testing::Values(
        // Segmented digits are ASCII digits to it, and then an address in a refused form.
        UrlFall{"segmentierteZiffernOktal",
                "https://\xF0\x9F\xAF\xB0\xF0\x9F\xAF\xB1\xF0\x9F\xAF\xB0.\xF0\x9F\xAF\xB0."
                "\xF0\x9F\xAF\xB0.\xF0\x9F\xAF\xB1",
                false, "which the browser reads as \"010.0.0.1\", ends in a number"},
        UrlFall{"segmentierteZiffernGanz",
                "https://\xF0\x9F\xAF\xB2\xF0\x9F\xAF\xB1\xF0\x9F\xAF\xB3\xF0\x9F\xAF\xB0\xF0\x9F"
                "\xAF\xB7\xF0\x9F\xAF\xB0\xF0\x9F\xAF\xB6\xF0\x9F\xAF\xB4\xF0\x9F\xAF\xB3\xF0\x9F"
                "\xAF\xB3",
                false, "which the browser reads as \"2130706433\", ends in a number"},
        // An address in the accepted form once mapped: the mapping is the fault.
        UrlFall{"vollbreiteZiffern", "https://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1", false,
                "holds U+FF11, which is mapped to \"1\" by the browser"},
        UrlFall{"mathematischeZiffer", "https://a.\xF0\x9D\x9F\x8F", false,
                "which the browser reads as \"a.1\", ends in a number"},
        UrlFall{"schreibschriftE",
                "https://\xE2\x84\xAF"
                "xample.org",
                false, "holds U+212F, which is mapped to \"e\" by the browser"},
        UrlFall{"mathematischerBuchstabe", "https://\xF0\x9D\x90\x9A.example", false,
                "holds U+1D41A, which is mapped to \"a\" by the browser"},
        UrlFall{"grossesIMitPunkt", "https://\xC4\xB0stanbul.example", false,
                "holds U+0130, which is mapped to \"i\xCC\x87\" by the browser"},
        UrlFall{"dzTitel",
                "https://\xC7\x85"
                "a.example",
                false, "holds U+01C5, which is mapped to \"d\xC5\xBE\" by the browser"},
        UrlFall{"roemischeEins", "https://\xE2\x85\xA0.example", false,
                "holds U+2160, which is mapped to \"i\" by the browser"},
        UrlFall{"umlautGross",
                "https://B\xC3\x9C"
                "CHER.example",
                false, "holds U+00DC, which is mapped to \"\xC3\xBC\" by the browser"},
        UrlFall{"ideographischerPunkt",
                "https://a\xE3\x80\x82"
                "example",
                false, "holds U+3002, which is mapped to \".\" by the browser"},
        UrlFall{"vollbreiterBindestrich",
                "https://\xEF\xBC\x8D"
                "a.example",
                false, "holds U+FF0D, which is mapped to \"-\" by the browser"},
        UrlFall{"nichtKomponiert", "https://cafe\xCC\x81.example", false,
                "holds U+0065 U+0301, which the browser composes into U+00E9"},
        // Dropped: the browser opens the host without them.
        UrlFall{"mongolischerWaehler",
                "https://x\xE1\xA0\x8F"
                "y.example",
                false, "holds U+180F, which the browser drops from a host"},
        UrlFall{"nullbreitesLeerzeichen",
                "https://a\xE2\x80\x8B"
                "b.example",
                false, "holds U+200B, which the browser drops"},
        UrlFall{"weichesTrennzeichen",
                "https://a\xC2\xAD"
                "b.example",
                false, "holds U+00AD, which the browser drops"},
        UrlFall{"wortVerbinder",
                "https://a\xE2\x81\xA0"
                "b.example",
                false, "holds U+2060, which the browser drops"},
        UrlFall{"variantenWaehler",
                "https://a\xEF\xB8\x8F"
                "b.example",
                false, "holds U+FE0F, which the browser drops"},
        UrlFall{"bytefolgeMarke",
                "https://\xEF\xBB\xBF"
                "a.example",
                false, "holds U+FEFF, which the browser drops"},
        // Refused by the browser.
        UrlFall{"bidiUmkehrung",
                "https://a\xE2\x80\xAE"
                "b.example",
                false, "holds U+202E, a character IDNA disallows"},
        UrlFall{"bidiIsolat",
                "https://a\xE2\x81\xA6"
                "b.example",
                false, "holds U+2066, a character IDNA disallows"},
        UrlFall{"etikettenZeichen",
                "https://a\xF3\xA0\x80\x81"
                "b.example",
                false, "holds U+E0001, a character IDNA disallows"},
        UrlFall{"kombinierendesZeichenVorn",
                "https://\xCC\x80"
                "a.example",
                false, "has a label that begins with a combining mark, U+0300"},
        UrlFall{"bidiZifferAllein", "https://x.\xD9\xA3", false,
                "has a label \"\xD9\xA3\" that breaks IDNA's bidi rule"},
        UrlFall{"bidiZiffernVorn", "https://\xD9\xA1\xD9\xA2.example", false,
                "has a label \"\xD9\xA1\xD9\xA2\" that breaks IDNA's bidi rule"},
        UrlFall{"bidiGemischt", "https://a\xD7\x90.example", false,
                "has a label \"a\xD7\x90\" that breaks IDNA's bidi rule"},
        UrlFall{"punycodeMitUmlaut", "https://xn--\xC3\xA9", false,
                "has a label \"xn--\xC3\xA9\" that begins with \"xn--\" and is no valid Punycode"},
        UrlFall{"punycodeUngueltig", "https://xn--abc.example", false,
                "has a label \"xn--abc\" whose Punycode decodes to a label IDNA does not allow"},
        UrlFall{"verbinderOhneGrund",
                "https://a\xE2\x80\x8D"
                "b.example",
                false, "holds U+200D, a zero-width joiner or non-joiner, where IDNA's joiner rule"},
        // What DNS cannot hold, though the browser would try.
        UrlFall{"etikettLangInAscii", "https://" + std::string(62, 'a') + "\xC3\xBC.example", false,
                "has a label of 70 bytes in its ASCII form \"xn--aaaaaaaa"},
        UrlFall{"hostZuLang",
                "https://" + std::string(63, 'a') + "." + std::string(63, 'a') + "." +
                    std::string(63, 'a') + "." + std::string(63, 'a') + "." + std::string(63, 'a') +
                    ".abcdefg",
                false,
                "is 327 bytes long in its ASCII form, longer than the 253 that DNS can hold"},
        // Symbols IDNA allows are no letters.
        UrlFall{"euroZeichen", "https://\xE2\x82\xAC.example", false,
                "holds \"\xE2\x82\xAC\"; a host is a name of letters"},
        // The port as written reaches the message only escaped.
        UrlFall{"portMitUmkehrung",
                "https://a.example:1\xE2\x80\xAE"
                "2",
                false, "its port \"1\\u202e2\" is not a number"},
        UrlFall{"portMitBytefolgeMarke",
                "https://a.example:\xEF\xBB\xBF"
                "1",
                false, "its port \"\\ufeff1\" is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Ipv6Fall {
    const char* name;
    const char* host;
    const char* kanonisch;  // nullptr: accepted as written
};

void PrintTo(const Ipv6Fall& fall, std::ostream* os) { *os << fall.name; }

class Ipv6 : public ::testing::TestWithParam<Ipv6Fall> {};

// Only the form the URL standard's serializer writes, which the browser names the host by.
TEST_P(Ipv6, NurInDerFormDesBrowsers) {
    const auto ergebnis = hostPruefen(GetParam().host);
    if (!GetParam().kanonisch) {
        EXPECT_TRUE(ergebnis) << ergebnis.fehler();
        return;
    }
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.fehler(), "its host \"" + std::string(GetParam().host) +
                                     "\" is not written as browsers write the address; write \"" +
                                     GetParam().kanonisch + "\" instead");
}

INSTANTIATE_TEST_SUITE_P(
    Formen, Ipv6,
    ::testing::Values(
        Ipv6Fall{"schleife", "[::1]", nullptr}, Ipv6Fall{"dokumentation", "[2001:db8::1]", nullptr},
        Ipv6Fall{"ipv4Abgebildet", "[::ffff:7f00:1]", nullptr},
        Ipv6Fall{"unbestimmt", "[::]", nullptr}, Ipv6Fall{"nullenAmEnde", "[1::]", nullptr},
        Ipv6Fall{"einzelneNullBleibt", "[2001:db8:0:1:1:1:1:1]", nullptr},
        Ipv6Fall{"ersterLaengsterLauf", "[2001:db8::1:0:0:1]", nullptr},
        Ipv6Fall{"voll", "[1:2:3:4:5:6:7:8]", nullptr},
        Ipv6Fall{"ipv4Schwanz", "[::ffff:127.0.0.1]", "[::ffff:7f00:1]"},
        Ipv6Fall{"nullenVorDemLauf", "[0:0::1]", "[::1]"},
        Ipv6Fall{"grossbuchstaben", "[::FFFF:7f00:1]", "[::ffff:7f00:1]"},
        Ipv6Fall{"zweiGleichLangeLaeufe", "[2001:db8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]"},
        Ipv6Fall{"laengererLaufHinten", "[1:0:0:2::3]", nullptr},
        Ipv6Fall{"kuerzererLaufGekuerzt", "[1::2:0:0:0:3]", "[1:0:0:2::3]"},
        Ipv6Fall{"fuehrendeNullen", "[2001:0db8::0001]", "[2001:db8::1]"},
        Ipv6Fall{"einzelneNullGekuerzt", "[2001:db8::1:1:1:1:1]", "[2001:db8:0:1:1:1:1:1]"},
        Ipv6Fall{"ungekuerzt", "[0:0:0:0:0:0:0:1]", "[::1]"},
        Ipv6Fall{"alleNullen", "[0:0:0:0:0:0:0:0]", "[::]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The C library's inet_ntop writes the same form (RFC 5952) for every address without an IPv4
// tail, which it writes in dotted decimal: each such form is accepted, and the spelling with all
// eight pieces in four digits is refused with that form named.
TEST(Ipv6Form, WieInetNtop) {
    std::mt19937 zufall(28);
    for (int runde = 0; runde < 2000; ++runde) {
        std::array<unsigned char, 16> bytes{};
        std::string voll;
        for (std::size_t i = 0; i < 8; ++i) {
            // Mostly zeros, so that runs of every length and position occur.
            const unsigned teil = zufall() % 3 ? 0 : zufall() % 0x10000;
            bytes[2 * i] = static_cast<unsigned char>(teil >> 8);
            bytes[2 * i + 1] = static_cast<unsigned char>(teil);
            char text[8];
            std::snprintf(text, sizeof text, "%s%04x", i ? ":" : "", teil);
            voll += text;
        }
        char text[INET6_ADDRSTRLEN];
        ASSERT_NE(::inet_ntop(AF_INET6, bytes.data(), text, sizeof text), nullptr);
        const std::string form = "[" + std::string(text) + "]";
        if (form.find('.') != std::string::npos) continue;
        EXPECT_TRUE(hostPruefen(form)) << form;
        if (voll == text) continue;
        const auto anders = hostPruefen("[" + voll + "]");
        ASSERT_FALSE(anders) << voll;
        EXPECT_NE(anders.fehler().find("write \"" + form + "\" instead"), std::string::npos)
            << anders.fehler();
    }
}

}  // namespace
}  // namespace quendrel::stempel
