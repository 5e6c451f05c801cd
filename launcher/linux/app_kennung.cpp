// The Wayland app id of an app window.
#include "app_kennung.h"

#include <array>

#include "kanonische_adresse.h"
#include "text.h"

namespace quendrel::app_kennung {
namespace {

// The characters the browser's file-name rule replaces; of them only '/', ':' and '*' survive
// the URL parser, the rest are there for the rule's sake.
std::string dateinameSicher(std::string s, std::string_view auchDas) {
    constexpr std::string_view verboten = "/\\:*?\"<>|";
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || verboten.find(c) != std::string_view::npos ||
            auchDas.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return s;
}

}  // namespace

std::string appName(std::string_view adresse) {
    return dateinameSicher(kanonisch::appName(adresse), "");
}

std::string profilTeil(std::string_view profil) {
    // Measured: a profile folder "Profile 1" appears as "Profile_1".
    return dateinameSicher(std::string(profil), " ");
}

std::string kennung(std::string_view wort, std::string_view adresse, std::string_view profil) {
    return std::string(wort) + "-" + appName(adresse) + "-" + profilTeil(profil);
}

std::string_view wort(std::string_view browser) {
    const std::string klein = text::klein(browser);
    if (text::enthaelt(klein, "edge")) return "msedge";
    if (text::enthaelt(klein, "brave")) return "brave";
    if (text::enthaelt(klein, "vivaldi")) return "vivaldi";
    return "chrome";
}

bool istChromiumFlatpak(std::string_view appId) {
    constexpr std::array<std::string_view, 6> familie = {
        "com.google.Chrome",   "org.chromium.Chromium",
        "com.microsoft.Edge",  "com.brave.Browser",
        "com.vivaldi.Vivaldi", "io.github.ungoogled_software.ungoogled_chromium",
    };
    for (std::string_view id : familie) {
        if (appId.starts_with(id)) return true;
    }
    return false;
}

}  // namespace quendrel::app_kennung
