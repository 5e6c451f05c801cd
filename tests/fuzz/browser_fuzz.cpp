// Fuzzes the browser text helpers with any bytes: as `reg query` output, as an open command and
// as a program path or ProgId. They read what the registry holds, which any program may write.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browser.h"
#include "browser_art.h"
#include "text.h"

namespace {

using namespace quendrel;

void pruefe(bool bedingung, const char* was) {
    if (bedingung) return;
    std::fprintf(stderr, "fuzz-browser: %s\n", was);
    std::abort();
}

bool endetAufExe(std::string_view s) {
    if (s.size() < 4) return false;
    return text::klein(s.substr(s.size() - 4)) == ".exe";
}

// Decides whether reg's output is taken as it is or converted from the code page: valid exactly
// when decoding and encoding again gives the same bytes (a replaced byte grows to three).
void utf8PruefungPruefen(std::string_view ausgabe) {
    const bool gueltig = text::kodieren(text::dekodieren(ausgabe)) == ausgabe;
    pruefe(text::istUtf8(ausgabe) == gueltig, "istUtf8 widerspricht dem Dekodierer");
}

void regWertPruefen(std::string_view ausgabe) {
    const std::string wert = regWert(ausgabe);
    const auto typ = ausgabe.find("REG_SZ");
    if (typ == ausgabe.npos) {
        pruefe(wert.empty(), "regWert ohne REG_SZ liefert Text");
        return;
    }
    // The data of one line, trimmed, found after the type name.
    pruefe(wert.find('\n') == std::string::npos, "regWert liefert mehr als eine Zeile");
    pruefe(text::trimmen(wert) == wert, "regWert liefert Leerraum am Rand");
    pruefe(ausgabe.find(wert, typ + 6) != ausgabe.npos,
           "regWert liefert Text, der nicht nach REG_SZ steht");
}

void exeAusBefehlPruefen(std::string_view befehl) {
    const std::string programm = exeAusBefehl(befehl);
    const std::string_view getrimmt = text::trimmen(befehl);
    pruefe(getrimmt.find(programm) != getrimmt.npos,
           "exeAusBefehl liefert Text, der nicht im Befehl steht");
    if (getrimmt.empty()) {
        pruefe(programm.empty(), "exeAusBefehl liefert Text aus leerem Befehl");
        return;
    }
    const auto zweitesAnf = getrimmt[0] == '"' ? getrimmt.find('"', 1) : getrimmt.npos;
    if (zweitesAnf != getrimmt.npos) {
        pruefe(programm == getrimmt.substr(1, zweitesAnf - 1),
               "exeAusBefehl: nicht der Text zwischen den Anfuehrungszeichen");
        return;
    }
    // Unquoted (or without a closing quote): a prefix, ending in ".exe" or at white space.
    pruefe(getrimmt.substr(0, programm.size()) == programm,
           "exeAusBefehl liefert keinen Anfang des Befehls");
    if (!endetAufExe(programm)) {
        pruefe(!programm.empty(), "exeAusBefehl: erstes Wort leer");
        for (const char32_t c : text::dekodieren(programm)) {
            pruefe(!text::istLeerraum(c), "exeAusBefehl: erstes Wort mit Leerraum");
        }
        const std::string_view rest = getrimmt.substr(programm.size());
        pruefe(rest.empty() || text::trimmen(rest).size() < rest.size(),
               "exeAusBefehl: erstes Wort endet nicht vor Leerraum");
        pruefe(text::klein(getrimmt).find(".exe") == std::string::npos,
               "exeAusBefehl uebersieht \".exe\"");
    }
}

void browserArtPruefen(std::string_view text) {
    const std::string art = browserArt(text);
    pruefe(art == "chromium" || art == "andere" || art.empty(),
           "browserArt liefert eine unbekannte Art");
    pruefe(art.empty() == text::trimmen(text).empty(),
           "browserArt: leere Art genau fuer leeren Text");
    constexpr std::array<std::string_view, 8> woerter = {
        "chrome",  "msedge", "microsoft-edge", "microsoft edge",
        "edgemac", "brave",  "vivaldi",        "chromium",
    };
    const std::string klein = text::klein(text);
    for (const auto wort : woerter) {
        if (klein.find(wort) != std::string::npos)
            pruefe(art == "chromium", "browserArt uebersieht ein Chromium-Wort");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view eingabe(reinterpret_cast<const char*>(daten), groesse);
    utf8PruefungPruefen(eingabe);
    regWertPruefen(eingabe);
    exeAusBefehlPruefen(eingabe);
    browserArtPruefen(eingabe);
    return 0;
}
