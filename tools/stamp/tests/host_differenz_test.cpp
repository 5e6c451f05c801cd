// One host rule, two implementations: for many generated hosts (ASCII names, names in many
// scripts, IPv4, IPv6 in every spelling) that the browser reads as written, every one the tool
// stamps among them, the launchers' canonical host, the part of the app window's ids the
// browser takes from the host, must be what the browser makes of it: ICU's UTS #46 ASCII form
// for a name (opened as the browser opens it), the URL standard's serialization for an IPv6
// address. The launcher links no ICU; the test does, as the oracle.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app_fenster_kennung.h"
#include "app_kennung.h"
#include "ipv6_form.h"
#include "kanonische_adresse.h"
#include "text.h"
#include "url.h"

namespace quendrel {
namespace {

// ---- The oracles --------------------------------------------------------------------------

struct Idna {
    UIDNA* idna = nullptr;
    Idna() {
        UErrorCode status = U_ZERO_ERROR;
        idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                   UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                               &status);
        if (U_FAILURE(status)) idna = nullptr;
    }
    ~Idna() { uidna_close(idna); }
    Idna(const Idna&) = delete;
    Idna& operator=(const Idna&) = delete;
};

const UIDNA* idna() {
    static const Idna einmal;
    return einmal.idna;
}

using IdnaSchritt = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                                UErrorCode*);

// One of ICU's conversions; nothing when it reports an error the browser heeds.
std::optional<std::string> icu(IdnaSchritt schritt, std::string_view eingabe) {
    std::string aus(4 * eingabe.size() + 16, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = schritt(idna(), eingabe.data(), static_cast<int32_t>(eingabe.size()),
                              aus.data(), static_cast<int32_t>(aus.size()), &info, &status);
    // The URL standard leaves the hyphen rules aside, and so does the browser: "ab--c" is a
    // name to it (the tool refuses a hyphen at a label's ends by a rule of its own).
    constexpr uint32_t kBindestriche =
        UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN;
    if (U_FAILURE(status) || (info.errors & ~kBindestriche) != 0) return std::nullopt;
    aus.resize(static_cast<std::size_t>(n));
    return aus;
}

std::vector<std::string> labels(std::string_view s) {
    std::vector<std::string> teile;
    for (std::size_t punkt; (punkt = s.find('.')) != std::string_view::npos;) {
        teile.emplace_back(s.substr(0, punkt));
        s.remove_prefix(punkt + 1);
    }
    teile.emplace_back(s);
    return teile;
}

bool istAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string asciiKlein(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string asciiGross(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// What the browser names the host by, when it reads the host as written: the rule taken
// straight from ICU, so that the test does not lean on the tool's own reading of it. An IPv6
// address only as it is serialized; a name only when ICU finds no fault (the hyphen rules aside,
// as in the browser) and maps nothing but ASCII capitals, and when it ends in a number, four
// decimal numbers without leading zeros. Every host the tool stamps must pass.
std::optional<std::string> browserHost(std::string_view host) {
    if (host.starts_with('[')) {
        if (!host.ends_with(']')) return std::nullopt;
        std::optional<std::string> form = ipv6Serialisiert(host.substr(1, host.size() - 2));
        if (form != host) return std::nullopt;
        return form;
    }
    const std::optional<std::string> ascii = icu(uidna_nameToASCII_UTF8, host);
    if (!ascii) return std::nullopt;
    const std::vector<std::string> geschrieben = labels(host), gelesen = labels(*ascii);
    if (geschrieben.size() != gelesen.size()) return std::nullopt;
    for (std::size_t i = 0; i < gelesen.size(); ++i) {
        const std::string wie = asciiKlein(geschrieben[i]);
        if (istAscii(wie) ? gelesen[i] != wie : icu(uidna_labelToUnicodeUTF8, gelesen[i]) != wie)
            return std::nullopt;
    }
    std::vector<std::string> namensTeile = gelesen;
    if (namensTeile.size() > 1 && namensTeile.back().empty()) namensTeile.pop_back();
    const std::string& letztes = namensTeile.back();
    // The URL standard's "ends in a number": digits, or "0x" and hex digits ("0x" alone is 0).
    const bool zahl = !letztes.empty() &&
                      (letztes.find_first_not_of("0123456789") == std::string::npos ||
                       (letztes.starts_with("0x") &&
                        letztes.find_first_not_of("0123456789abcdef", 2) == std::string::npos));
    unsigned char b[4];
    if (zahl && inet_pton(AF_INET, ascii->c_str(), b) != 1) return std::nullopt;
    return ascii;
}

// ---- The generated hosts ------------------------------------------------------------------

struct Schrift {
    const char* name;
    std::vector<std::u32string> zeichen;  // each a code point or a short sequence
    std::u32string vonBis = {};           // or a range of code points: first, last
};

std::u32string spanne(char32_t von, char32_t bis) {
    std::u32string r;
    for (char32_t c = von; c <= bis; ++c) r += c;
    return r;
}

std::vector<std::u32string> einzeln(std::u32string_view s) {
    std::vector<std::u32string> r;
    for (char32_t c : s) r.emplace_back(1, c);
    return r;
}

std::vector<Schrift> schriften() {
    std::vector<Schrift> s = {
        {"latin", einzeln(U"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćčďđēęěğħıłńňőœřśşšţťũūůűųźżžßə"
                          U"ÀÉÖÜŁ")},
        {"latin-combining", {U"e\u0301", U"a\u0308", U"n\u0303", U"\u0301", U"o\u0308\u0304"}},
        {"greek", einzeln(spanne(U'α', U'ω') + U"άέήίόύώϊϋΐΰ" + U"ΑΣΩ")},
        {"cyrillic", einzeln(spanne(U'а', U'я') + U"ёђєіїјљњћўџґ" + U"ДЖЯ")},
        {"arabic", einzeln(spanne(U'\u0627', U'\u064A') + spanne(U'\u0660', U'\u0669') + U"پچژگ")},
        {"hebrew", einzeln(spanne(U'\u05D0', U'\u05EA') + U"\u05B0\u05B4")},
        {
            "devanagari",
            einzeln(spanne(U'\u0915', U'\u0939') + spanne(U'\u093E', U'\u094C') + U"\u094D\u0902"),
        },
        {"devanagari-joiner",
         {U"\u0915\u094D\u200C\u0937", U"\u0915\u094D\u200D\u0937", U"\u200C"}},
        {"cjk", einzeln(U"中文字日本語漢東京北大学网络公司"), U"\u4E00\u9FFF"},
        {"cjk-ext-b", {}, U"\U00020000\U0002A6DF"},
        {"kana", einzeln(spanne(U'\u3041', U'\u3093') + spanne(U'\u30A1', U'\u30F3') + U"ー")},
        {"hangul", {}, U"\uAC00\uD7A3"},
        {"thai", einzeln(spanne(U'\u0E01', U'\u0E2E') + U"\u0E30\u0E32\u0E34\u0E35\u0E40\u0E48")},
        {"emoji", einzeln(U"😀😎🎉🌍🚀☕♥"), U"\U0001F600\U0001F64F"},
        {"georgian-armenian", einzeln(spanne(U'\u10D0', U'\u10F0') + spanne(U'\u0561', U'\u0586'))},
        {"mapped", einzeln(U"ﬁＡａ１ℯİǅⅠ\u180F\u00AD。ꭰ🯰🯱")},
    };
    return s;
}

// Deterministic across runs and libraries: the draws take the generator's raw numbers.
struct Zufall {
    std::mt19937 zahlen{20270102};
    std::size_t unter(std::size_t n) { return zahlen() % n; }
    bool einmalIn(std::size_t n) { return unter(n) == 0; }
};

std::string asciiLabel(Zufall& z, std::size_t laenge) {
    constexpr std::string_view zeichen =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    std::string r;
    for (std::size_t i = 0; i < laenge; ++i) r += zeichen[z.unter(zeichen.size())];
    return r;
}

std::u32string schriftLabel(Zufall& z, const Schrift& s, std::size_t laenge) {
    std::u32string r;
    for (std::size_t i = 0; i < laenge; ++i) {
        if (!s.vonBis.empty() && (s.zeichen.empty() || z.einmalIn(2))) {
            r += static_cast<char32_t>(s.vonBis[0] + z.unter(s.vonBis[1] - s.vonBis[0] + 1));
        } else if (z.einmalIn(8)) {
            r += z.einmalIn(4) ? U'-' : static_cast<char32_t>('a' + z.unter(26));
        } else {
            r += s.zeichen[z.unter(s.zeichen.size())];
        }
    }
    return r;
}

std::string ipv4(Zufall& z) {
    std::string r;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) r += '.';
        const std::size_t oktett = z.einmalIn(4) ? z.unter(3) * 127 : z.unter(256);
        r += std::to_string(oktett) + (z.einmalIn(40) ? "0" : "");
    }
    return r;
}

// An IPv6 address in one of its many spellings: with runs of zeros of every length, an IPv4
// tail, capitals, leading zeros, written out in full or compressed anywhere it may be.
std::string ipv6(Zufall& z) {
    std::uint16_t stueck[8];
    const std::size_t art = z.unter(4);
    for (auto& s : stueck) s = static_cast<std::uint16_t>(z.einmalIn(2) ? 0 : z.unter(0x10000));
    if (art == 0) {  // mapped and loopback-like addresses
        for (int i = 0; i < 5; ++i) stueck[i] = 0;
        stueck[5] = z.einmalIn(2) ? 0xFFFF : 0;
        if (z.einmalIn(3)) stueck[6] = 0, stueck[7] = static_cast<std::uint16_t>(z.unter(3));
    } else if (art == 1) {  // one long run of zeros somewhere
        const std::size_t von = z.unter(8), bis = von + z.unter(8 - von) + 1;
        for (std::size_t i = von; i < bis; ++i) stueck[i] = 0;
    }
    const bool ipv4Ende = z.einmalIn(4), gross = z.einmalIn(4), nullen = z.einmalIn(5);
    const std::size_t teile = ipv4Ende ? 6 : 8;
    std::vector<std::string> text;
    for (std::size_t i = 0; i < teile; ++i) {
        char t[8];
        std::snprintf(t, sizeof t, nullen ? (gross ? "%04X" : "%04x") : (gross ? "%X" : "%x"),
                      stueck[i]);
        text.emplace_back(t);
    }
    if (ipv4Ende) {
        text.push_back(std::to_string(stueck[6] >> 8) + "." + std::to_string(stueck[6] & 0xFF) +
                       "." + std::to_string(stueck[7] >> 8) + "." +
                       std::to_string(stueck[7] & 0xFF));
    }
    // "::" in place of a run of zero pieces chosen at random (not always the longest).
    std::vector<std::pair<std::size_t, std::size_t>> laeufe;
    for (std::size_t i = 0; i < teile;) {
        std::size_t j = i;
        while (j < teile && stueck[j] == 0) ++j;
        if (j > i) laeufe.emplace_back(i, j);
        i = j == i ? i + 1 : j;
    }
    std::string r = "[";
    std::size_t von = text.size(), bis = text.size();
    if (!laeufe.empty() && !z.einmalIn(5)) std::tie(von, bis) = laeufe[z.unter(laeufe.size())];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == von) {
            r += i == 0 ? "::" : ":";
            i = bis - 1;
            if (bis == text.size()) break;
            continue;
        }
        r += text[i];
        if (i + 1 < text.size()) r += ':';
    }
    return r + "]";
}

struct Host {
    std::string art;
    std::string text;
};

std::string name(Zufall& z, const std::vector<Schrift>& alle, std::string& art) {
    std::string r;
    const std::size_t anzahl = 1 + z.unter(4);
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (i > 0) r += '.';
        // Mostly short labels; now and then one near the DNS limits, whose ASCII form is long.
        const std::size_t laenge = z.einmalIn(10) ? 20 + z.unter(50) : 1 + z.unter(12);
        if (i + 1 == anzahl && z.einmalIn(3)) {
            r += z.einmalIn(2) ? "example" : "LocalHost";
        } else if (z.einmalIn(3)) {
            r += asciiLabel(z, laenge);
        } else {
            const Schrift& s = alle[z.unter(alle.size())];
            std::u32string label = schriftLabel(z, s, laenge);
            // The host's kind: the last script whose label kept a character beyond ASCII.
            if (!istAscii(text::kodieren(label))) art = s.name;
            if (z.einmalIn(6)) label += schriftLabel(z, alle[z.unter(alle.size())], 2);
            r += text::kodieren(label);
        }
    }
    if (z.einmalIn(15)) r += '.';
    return r;
}

std::vector<Host> hosts() {
    Zufall z;
    const std::vector<Schrift> alle = schriften();
    std::vector<Host> r;
    for (int i = 0; i < 40000; ++i) {
        const std::size_t art = z.unter(10);
        if (art == 0) {
            r.push_back({"ipv4", ipv4(z)});
        } else if (art == 1) {
            r.push_back({"ipv6", ipv6(z)});
        } else {
            std::string was = "ascii";
            std::string text = name(z, alle, was);
            r.push_back({was, text});
            // The same name written with its labels in their ASCII form, in capitals now and then.
            if (const auto ascii = icu(uidna_nameToASCII_UTF8, text); ascii && was != "ascii")
                r.push_back({"ace", z.einmalIn(2) ? *ascii : asciiGross(*ascii)});
        }
    }
    return r;
}

std::string sichtbar(std::string_view s) {
    std::string r;
    for (char32_t c : text::dekodieren(s)) {
        char t[16];
        if (c >= 0x20 && c < 0x7F) {
            r += static_cast<char>(c);
        } else {
            std::snprintf(t, sizeof t, "<U+%04X>", static_cast<unsigned>(c));
            r += t;
        }
    }
    return r;
}

// ---- The test -----------------------------------------------------------------------------

TEST(HostDifferenz, DerLauncherNenntDenHostWieDerBrowser) {
    ASSERT_NE(idna(), nullptr);
    std::vector<std::string> abweichungen;
    std::vector<std::string> artenGestempelt;
    for (const Host& h : hosts()) {
        // A download stamped before the tool took IPv6 in one spelling only, and a server.json,
        // which no tool checks, may hold any other: the browser names each by its serialization.
        if (h.art == "ipv6") {
            const std::optional<std::string> form =
                ipv6Serialisiert(h.text.substr(1, h.text.size() - 2));
            if (form && kanonisch::host(h.text) != *form)
                abweichungen.push_back("ipv6 " + h.text + ": the launcher names " +
                                       kanonisch::host(h.text) + ", the browser " + *form);
        }
        // The tool's "as written" is built with the launcher's own Punycode, so a fault there
        // would only make the tool refuse the host: the launcher is compared on every host the
        // browser reads as written, and the tool's hosts must be among them.
        const bool gestempelt = static_cast<bool>(stempel::hostPruefen(h.text));
        const std::optional<std::string> browser = browserHost(h.text);
        if (gestempelt && !browser) {
            abweichungen.push_back(h.art + " " + sichtbar(h.text) +
                                   ": the tool stamps it, though the browser does not read it "
                                   "as written");
        }
        if (!browser) continue;
        if (gestempelt && std::find(artenGestempelt.begin(), artenGestempelt.end(), h.art) ==
                              artenGestempelt.end())
            artenGestempelt.push_back(h.art);

        const std::string adresse = "https://" + h.text + ":8443/app";
        std::string wayland = *browser + "__app";
        for (char& c : wayland)
            if (c == ':') c = '_';
        const std::string windows =
            fenster_kennung::verbinden({"Chrome", *browser + "_/app", "Profil.Default"});
        const std::string launcher = kanonisch::host(h.text);
        const std::string kennung = app_kennung::kennung("chrome", adresse, "Default");
        const std::optional<std::string> modell = fenster_kennung::appModellKennung(
            "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", adresse,
            "C:\\Users\\ana\\AppData\\Local\\Quendrel\\Profil", "Default");
        if (launcher != *browser || kennung != "chrome-" + wayland + "-Default" ||
            modell != windows) {
            abweichungen.push_back(h.art + " " + sichtbar(h.text) + ": the launcher names " +
                                   launcher + " (" + kennung + ", " + modell.value_or("none") +
                                   "), the browser " + *browser);
        }
    }
    for (std::size_t i = 0; i < abweichungen.size() && i < 30; ++i)
        ADD_FAILURE() << abweichungen[i];
    // The tool stamped hosts of every kind, or the test would prove less than it says. (It
    // stamps no emoji, which are no letters; they are compared all the same.)
    for (const char* art : {"ascii", "ace", "ipv4", "ipv6", "latin", "latin-combining", "greek",
                            "cyrillic", "arabic", "hebrew", "devanagari", "devanagari-joiner",
                            "cjk", "cjk-ext-b", "kana", "hangul", "thai"}) {
        EXPECT_NE(std::find(artenGestempelt.begin(), artenGestempelt.end(), art),
                  artenGestempelt.end())
            << "no stamped host of the kind " << art;
    }
}

// The oracles themselves, on the rows the issue names and on what Chromium was seen to do.
TEST(HostDifferenz, DieOrakelSelbst) {
    struct Fall {
        const char* host;
        const char* browser;  // nullptr: not stamped
    };
    const Fall faelle[] = {
        {"b\u00FCcher.example", "xn--bcher-kva.example"},
        {"xn--bcher-kva.example", "xn--bcher-kva.example"},
        {"CHAT.Example.org", "chat.example.org"},
        {"B\u00DCCHER.example", nullptr},                // Ü maps to ü
        {"\u212Fxample.org", nullptr},                   // ℯ maps to e
        {"x\u180Fy.example", nullptr},                   // dropped
        {"\u0300a.example", nullptr},                    // a leading combining mark
        {"x.\u0663", nullptr},                           // the bidi rule
        {"\U0001FBF0.\U0001FBF1", nullptr},              // segmented digits: 0.1
        {"\u00FCb--c.example", "xn--b--c-zra.example"},  // hyphens 3 and 4: no fault to it
        {"a.0xlv", "a.0xlv"},                            // no hex number: a name
        {"a.0x1f", nullptr},
        {"127.0.0.1", "127.0.0.1"},
        {"010.0.0.1", nullptr},
        {"[::1]", "[::1]"},
        {"[::ffff:7f00:1]", "[::ffff:7f00:1]"},
        {"[2001:db8::1]", "[2001:db8::1]"},
        {"[::ffff:127.0.0.1]", nullptr},
        {"[2001:DB8::1]", nullptr},
        {"[2001:db8:0:0:1:0:0:1]", nullptr},  // the first of two equal runs is compressed
        {"[2001:db8::1:0:0:1]", "[2001:db8::1:0:0:1]"},
        {"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"},  // a single zero piece stays
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(browserHost(f.host),
                  f.browser ? std::optional<std::string>(f.browser) : std::nullopt)
            << sichtbar(f.host);
    }
}

}  // namespace
}  // namespace quendrel
