// Fuzzes the PowerShell single-quoted literal by reading it back the way PowerShell's tokenizer
// does, alone and inside the shortcut script that the installation runs, with any bytes as the
// text and as the local application-data folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fake_system.h"
#include "installation.h"
#include "pfad.h"
#include "text.h"

namespace {

using namespace quendrel;

void pruefe(bool bedingung, const char* was, std::string_view zusatz = {}) {
    if (bedingung) return;
    std::fprintf(stderr, "fuzz-literal: %s\n[%.*s]\n", was, static_cast<int>(zusatz.size()),
                 zusatz.data());
    std::abort();
}

// The apostrophe and the four typographic single quotes: each of them ends the literal.
bool istEinfachesAnf(char32_t c) {
    return c == U'\'' || c == U'\u2018' || c == U'\u2019' || c == U'\u201A' || c == U'\u201B';
}

// One literal at the start of `zeichen`: it opens with any of the five quotes; inside, a quote
// followed by another one stands for the second, a lone one closes. Returns the text and moves
// `zeichen` past the literal; nothing when it does not open or never closes.
std::optional<std::u32string> literalLesen(std::u32string_view& zeichen) {
    if (zeichen.empty() || !istEinfachesAnf(zeichen[0])) return std::nullopt;
    std::u32string wert;
    for (std::size_t i = 1; i < zeichen.size(); ++i) {
        if (istEinfachesAnf(zeichen[i])) {
            if (i + 1 == zeichen.size() || !istEinfachesAnf(zeichen[i + 1])) {
                zeichen.remove_prefix(i + 1);
                return wert;
            }
            ++i;
        }
        wert += zeichen[i];
    }
    return std::nullopt;
}

// PowerShell reads the UTF-16 that the command line became; invalid bytes are U+FFFD by then.
void literalPruefen(std::string_view wert) {
    const std::string literal = powershellLiteral(wert);
    const std::u32string zeichen = text::dekodieren(literal);
    std::u32string_view rest = zeichen;
    const auto gelesen = literalLesen(rest);
    pruefe(gelesen.has_value(), "das Literal endet nicht", literal);
    pruefe(rest.empty(), "das Literal endet vor seinem letzten Zeichen", literal);
    pruefe(*gelesen == text::dekodieren(wert), "das Literal liest sich als anderer Text", literal);
}

// The script's three paths, each read back at its place.
void skriptPruefen(const std::string& lokal) {
    test::FakeSystem system;
    const std::string eigenerPfad = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
    system.datei(eigenerPfad, "MZ");
    system.setzeUmgebung("LOCALAPPDATA", lokal);
    installieren(system, eigenerPfad, {{"https://q", ""}, Herkunft::endBlock});

    const Start* powershell = nullptr;
    for (const auto& start : system.starts) {
        if (start.programm == "powershell") powershell = &start;
    }
    if (!powershell) return;  // the place or the copy did not come about: no script at all
    pruefe(powershell->argumente.size() == 5, "powershell bekommt nicht fuenf Argumente");
    const std::u32string skript = text::dekodieren(powershell->argumente[4]);
    std::u32string_view rest = skript;

    const std::string ordner = pfad::verbinden({lokal, "Quendrel"});
    const struct {
        std::u32string_view vorher;
        std::string erwartet;
    } stellen[] = {
        {U"$link.TargetPath = ", pfad::verbinden({ordner, "Quendrel.exe"})},
        {U"\n$link.IconLocation = ", pfad::verbinden({ordner, "icon.ico"})},
        {U"\n$link.WorkingDirectory = ", ordner},
    };
    bool erste = true;
    for (const auto& stelle : stellen) {
        // The first place is searched for: the script's head holds no path.
        const auto pos =
            erste ? rest.find(stelle.vorher)
                  : (rest.substr(0, stelle.vorher.size()) == stelle.vorher ? 0 : rest.npos);
        pruefe(pos != rest.npos, "eine Zuweisung steht nicht an ihrem Platz",
               powershell->argumente[4]);
        rest.remove_prefix(pos + stelle.vorher.size());
        const auto gelesen = literalLesen(rest);
        pruefe(gelesen && *gelesen == text::dekodieren(stelle.erwartet),
               "ein Pfad kommt im Skript anders an", powershell->argumente[4]);
        erste = false;
    }
    pruefe(!rest.empty() && rest[0] == U'\n', "nach dem letzten Pfad endet die Zeile nicht",
           powershell->argumente[4]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string eingabe(reinterpret_cast<const char*>(daten), groesse);
    literalPruefen(eingabe);
    // An environment value holds no zero character.
    if (eingabe.find('\0') == std::string::npos) skriptPruefen(eingabe);
    return 0;
}
