// The browser families.
#include "browser_art.h"

#include <array>

#include "pfad.h"
#include "text.h"

namespace quendrel {
namespace {

// Substrings that mark a browser as one that understands the app-window switches; matched
// anywhere in the lower-cased text, folder names included.
constexpr std::array<std::string_view, 8> kChromiumWoerter = {
    "chrome",  "msedge", "microsoft-edge", "microsoft edge",
    "edgemac", "brave",  "vivaldi",        "chromium",
};

}  // namespace

std::string browserArt(std::string_view eingabe) {
    std::string gesamt = pfad::dateiname(eingabe);
    gesamt += ' ';
    gesamt += eingabe;
    const std::string klein = text::klein(gesamt);
    for (std::string_view wort : kChromiumWoerter) {
        if (text::enthaelt(klein, wort)) return "chromium";
    }
    return text::trimmen(eingabe).empty() ? "" : "andere";
}

}  // namespace quendrel
