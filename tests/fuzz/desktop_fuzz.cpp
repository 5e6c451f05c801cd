// Fuzzes the reading of desktop entries, which come from whatever packages and users put into
// the applications folders: any bytes as an entry and as an Exec value must read without harm; any
// absolute path written by the launcher must read back as exactly that one word; and no
// desktop-file id may name a file outside the applications folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop_eintrag.h"

namespace {

using namespace quendrel;

void pruefe(bool bedingung, const char* was, std::string_view zusatz = {}) {
    if (bedingung) return;
    std::fprintf(stderr, "fuzz-desktop: %s\n[%.*s]\n", was, static_cast<int>(zusatz.size()),
                 zusatz.data());
    std::abort();
}

// The launcher's own entry: the argument, then the address placeholder, in an entry of its own.
void rundreise(std::string_view argument) {
    const std::string eintrag =
        "[Desktop Entry]\nExec=" + desktop::execArgument(argument) + " %U\nName=x\n";
    const auto exec = desktop::wertLesen(eintrag, "Exec");
    pruefe(exec.has_value(), "der Exec-Wert fehlt", eintrag);
    const auto woerter = desktop::execZerlegen(*exec);
    pruefe(woerter.size() == 1 && woerter[0] == argument, "das Argument liest sich anders",
           eintrag);
}

// Every path stays below the folder it is joined to.
void idPruefen(std::string_view id) {
    for (const std::string& pfad : desktop::idPfade(id)) {
        pruefe(!pfad.empty() && pfad.front() != '/', "ein Pfad beginnt an der Wurzel", pfad);
        std::size_t anfang = 0;
        while (anfang <= pfad.size()) {
            const std::size_t ende = std::min(pfad.find('/', anfang), pfad.size());
            const std::string_view teil = std::string_view(pfad).substr(anfang, ende - anfang);
            pruefe(!teil.empty() && teil != "." && teil != "..", "ein Pfad verlässt den Ordner",
                   pfad);
            anfang = ende + 1;
        }
        pruefe(pfad.find('\0') == std::string::npos, "ein Pfad enthält ein Nullzeichen", pfad);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    if (const auto exec = desktop::wertLesen(text, "Exec")) {
        (void)desktop::execZerlegen(*exec);
    }
    (void)desktop::execZerlegen(text);
    // The launcher writes only its own path: absolute, and without a zero byte.
    if (text.find('\0') == std::string_view::npos) rundreise("/" + std::string(text));
    idPruefen(text);
    return 0;
}
