// Fuzzes the Wayland app id made from the app address, which comes from a tail block or a
// server.json anyone may have altered: for every web address the id is printable ASCII that
// holds no separator a file name may not hold, between the browser's word and the profile's,
// and the entry's name made from it fits a file name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app_fenster_eintrag.h"
#include "app_kennung.h"
#include "text.h"
#include "web_adresse.h"

namespace {

using namespace quendrel;

void pruefe(bool bedingung, const char* was, std::string_view zusatz = {}) {
    if (bedingung) return;
    std::fprintf(stderr, "fuzz-app_kennung: %s\n[%.*s]\n", was, static_cast<int>(zusatz.size()),
                 zusatz.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view eingabe(reinterpret_cast<const char*>(daten), groesse);

    // Punycode of any code points is ASCII letters, digits and '-' beside the ASCII it keeps.
    const std::u32string zeichen = text::dekodieren(eingabe);
    for (char c : app_kennung::punycode(zeichen))
        pruefe(static_cast<unsigned char>(c) < 0x80, "Punycode ausserhalb von ASCII", eingabe);

    const std::string adresse = std::string(eingabe) + "/app";
    if (!istWebAdresse(adresse)) return 0;
    const std::string kennung = app_kennung::kennung("chrome", adresse, "Default");
    pruefe(kennung.starts_with("chrome-") && kennung.ends_with("-Default"), "Rahmen fehlt",
           kennung);
    for (char c : kennung) {
        const auto u = static_cast<unsigned char>(c);
        pruefe(u >= 0x20 && u < 0x7F, "Kennung ausserhalb von druckbarem ASCII", kennung);
        pruefe(std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos,
               "Kennung mit einem Trennzeichen", kennung);
    }
    pruefe(linuxstufe::eintragsName("org.chromium.Chromium", kennung).size() <= 255,
           "Eintragsname zu lang", kennung);
    return 0;
}
