// The canonical host and path of a web address: Punycode by RFC 3492's own samples, the host's
// forms, and the application name with the path's slashes kept, as the Windows id holds it (the
// Wayland ids Chromium set, which turn the slashes into '_', are in tests/linux).
#include <gtest/gtest.h>

#include <string>

#include "kanonische_adresse.h"

namespace quendrel::kanonisch {
namespace {

TEST(KanonischeAdresse, PunycodeNachRfc3492) {
    struct Fall {
        std::u32string label;
        const char* kodiert;
    };
    // RFC 3492, section 7.1, samples A, B, L, P and S; then the IDNA everyday cases.
    const Fall faelle[] = {
        {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628"
         U"\u064A\u061F",
         "egbpdaj6bu4bxfgehfvwxn"},
        {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
        {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
        {U"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", "MajiKoi5-783gue6qz075azm5e"},
        {U"-> $1.00 <-", "-> $1.00 <--"},
        {U"b\u00FCcher", "bcher-kva"},
        {U"\u00E4", "4ca"},
        {U"", ""},
    };
    for (const auto& f : faelle) EXPECT_EQ(punycode(f.label), f.kodiert) << f.kodiert;
}

TEST(KanonischeAdresse, HostFormen) {
    struct Fall {
        const char* roh;
        const char* host;
    };
    const Fall faelle[] = {
        {"0300.0250.1.1", "192.168.1.1"},  // octal parts
        {"3232235777", "192.168.1.1"},     // one number
        {"1.2.3.4.", "1.2.3.4"},
        {"256.1.1.1", "256.1.1.1"},  // no address: the parser refuses it, nothing to name
        {"1.2.3.4.5", "1.2.3.4.5"},
        {"09.1", "09.1"},
        {"a.1b", "a.1b"},  // a last label that is no number: a name
        {"Mañana.Example", "xn--maana-pta.example"},
        // IPv6 as the URL standard serializes it, whatever the spelling (an older stamp's, a
        // server.json's): Chromium 156 named "[::ffff:127.0.0.1]" and "[0:0::1]" by these.
        {"[::ffff:127.0.0.1]", "[::ffff:7f00:1]"},
        {"[0:0::1]", "[::1]"},
        {"[0000:0000:0000:0000:0000:0000:0000:0001]", "[::1]"},
        {"[2001:DB8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]"},  // the first of two equal runs
        {"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"},         // one zero piece is no run
        {"[::1:2:3:4:5:6:7]", "[0:1:2:3:4:5:6:7]"},
        {"[1::]", "[1::]"},
        {"[::]", "[::]"},
        {"[::1.2.3.4]", "[::102:304]"},
        {"[::1::2]", "[::1::2]"},  // no address: the parser refuses it, nothing to name
        {"[::01.2.3.4]", "[::01.2.3.4]"},
        {"[12345::]", "[12345::]"},
        {"[1:2:3:4:5:6:7:8:9]", "[1:2:3:4:5:6:7:8:9]"},
        {"[1:]", "[1:]"},
        {"[:]", "[:]"},
        {"[:1::]", "[:1::]"},
        {"[1:2:3:4::5:6:7:8]", "[1:2:3:4::5:6:7:8]"},
        {"[1:2:3:4:5:6:7]", "[1:2:3:4:5:6:7]"},
    };
    for (const auto& f : faelle) EXPECT_EQ(host(f.roh), f.host) << f.roh;
}

TEST(KanonischeAdresse, AppNameBehaeltDieSchraegstriche) {
    struct Fall {
        const char* adresse;
        const char* appName;
    };
    // The rows of the measured Wayland ids whose path holds what that id replaces.
    const Fall faelle[] = {
        {"https://chat.example.org", "chat.example.org_/"},
        {"https://LocalHost:8443/app", "localhost_/app"},
        {"https://user:pw@A.Example:8443/App/Upper?q=1#f", "a.example_/App/Upper"},
        {"https://a.example/a~b*c:d|e\"f<g>h/app", "a.example_/a~b*c:d%7Ce%22f%3Cg%3Eh/app"},
        {"https://a.example/Pfad mit Leer/app", "a.example_/Pfad%20mit%20Leer/app"},
        {"https://a.example/./x/../app", "a.example_/app"},
        {"https://a.example\\x\\app", "a.example_/x/app"},
        {"https://a.example//app", "a.example_//app"},
        {"https://[::1]:8443/app", "[::1]_/app"},
        {"https://BÜCHER.example/ä/app", "xn--bcher-kva.example_/%C3%A4/app"},
    };
    for (const auto& f : faelle) EXPECT_EQ(appName(f.adresse), f.appName) << f.adresse;
}

TEST(KanonischeAdresse, AsciiAdresseFuerDenAppSchalter) {
    struct Fall {
        const char* adresse;
        const char* ascii;
    };
    const Fall faelle[] = {
        // All in ASCII: exactly as written, capitals and number forms too.
        {"https://Chat.Example.org:8443/app", "https://Chat.Example.org:8443/app"},
        {"http://0x7f.1/app", "http://0x7f.1/app"},
        {"https://[::1]:8443/app", "https://[::1]:8443/app"},
        // Beyond ASCII: the host in Punycode, lower case, the rest percent-encoded.
        {"https://bücher.example/app", "https://xn--bcher-kva.example/app"},
        {"https://BÜCHER.Example:8443/app", "https://xn--bcher-kva.example:8443/app"},
        {"https://чат.пример.рф/app", "https://xn--80a0bn.xn--e1afmkfd.xn--p1ai/app"},
        {"https://a.example/ä/app", "https://a.example/%C3%A4/app"},
        {"https://ü.example/ü/app", "https://xn--tda.example/%C3%BC/app"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(asciiAdresse(f.adresse), f.ascii) << f.adresse;
        // The browser names the window by the same address either way.
        EXPECT_EQ(appName(asciiAdresse(f.adresse)), appName(f.adresse)) << f.adresse;
    }
}

}  // namespace
}  // namespace quendrel::kanonisch
