// Fuzzes the app window's ids made from the app address, which comes from a tail block or a
// server.json anyone may have altered: for every web address the canonical host and path is
// ASCII; the Wayland id holds no separator a file name may not hold, between the
// browser's word and the profile's, and the entry's name made from it fits a file name; the
// Windows id is at most 64 printable ASCII characters without a space, and missing only for a
// host the browser refuses; an IPv6 host is named by its serialization.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app_fenster_eintrag.h"
#include "app_fenster_kennung.h"
#include "app_kennung.h"
#include "ipv6_form.h"
#include "kanonische_adresse.h"
#include "text.h"
#include "web_adresse.h"

namespace {

using namespace quendrel;

void pruefe(bool bedingung, const char* was, std::string_view zusatz = {}) {
    if (bedingung) return;
    std::fprintf(stderr, "fuzz-kanonische_adresse: %s\n[%.*s]\n", was,
                 static_cast<int>(zusatz.size()), zusatz.data());
    std::abort();
}

void druckbar(std::string_view s, const char* was) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        pruefe(u >= 0x20 && u < 0x7F, was, s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view eingabe(reinterpret_cast<const char*>(daten), groesse);

    // Punycode of any code points is ASCII letters, digits and '-' beside the ASCII it keeps.
    const std::u32string zeichen = text::dekodieren(eingabe);
    for (char c : kanonisch::punycode(zeichen))
        pruefe(static_cast<unsigned char>(c) < 0x80, "Punycode ausserhalb von ASCII", eingabe);

    const std::string adresse = std::string(eingabe) + "/app";
    if (!istWebAdresse(adresse)) return 0;
    const std::string name = kanonisch::appName(adresse);
    for (char c : name)
        pruefe(static_cast<unsigned char>(c) < 0x80, "Name ausserhalb von ASCII", name);

    // An IPv6 host is named as the C library reads it and the URL standard writes it; one it
    // reads no address in keeps its text. (Escapes are undone first, and brackets around more
    // than ASCII are no address to the browser: only hosts without either.)
    const std::string_view wirt = webTeile(adresse)->wirt;
    if (wirt.size() >= 2 && wirt.front() == '[' && wirt.back() == ']' &&
        std::all_of(wirt.begin(), wirt.end(),
                    [](char c) { return c != '%' && static_cast<unsigned char>(c) < 0x80; })) {
        const std::optional<std::string> form = ipv6Serialisiert(wirt.substr(1, wirt.size() - 2));
        pruefe(kanonisch::host(wirt) == form.value_or(text::klein(wirt)),
               "IPv6 nicht wie serialisiert", wirt);
    }

    const std::string kennung = app_kennung::kennung("chrome", adresse, "Default");
    pruefe(kennung.starts_with("chrome-") && kennung.ends_with("-Default"), "Rahmen fehlt",
           kennung);
    druckbar(kennung, "Kennung ausserhalb von druckbarem ASCII");
    for (char c : kennung) {
        pruefe(std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos,
               "Kennung mit einem Trennzeichen", kennung);
    }
    pruefe(linuxstufe::eintragsName("org.chromium.Chromium", kennung).size() <= 255,
           "Eintragsname zu lang", kennung);

    const std::optional<std::string> modell = fenster_kennung::appModellKennung(
        "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", adresse,
        "C:\\Users\\ana\\AppData\\Roaming\\Quendrel\\Profil", std::string(eingabe));
    // None only for a host the browser refuses, whose escapes hold a control character or space.
    const bool abgelehnt = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    pruefe(modell.has_value() != abgelehnt, "Windows-Kennung fehlt", name);
    if (!modell) return 0;
    pruefe(modell->starts_with("Chrome.") && modell->size() <= 64, "Windows-Kennung zu lang",
           *modell);
    druckbar(*modell, "Windows-Kennung ausserhalb von druckbarem ASCII");
    pruefe(modell->find(' ') == std::string::npos, "Windows-Kennung mit Leerzeichen", *modell);
    return 0;
}
