// Fuzzes the browser text helpers with any bytes: as a file `reg export` wrote, as an open command
// and as a program path or ProgId. They read what the registry holds, which any program may write.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browser.h"
#include "browser_art.h"
#include "reg_datei.h"
#include "text.h"
#include "../shared/reg_export.h"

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

// Valid exactly when decoding and encoding again gives the same bytes (a replaced byte grows to
// three).
void utf8PruefungPruefen(std::string_view text) {
    const bool gueltig = text::kodieren(text::dekodieren(text)) == text;
    pruefe(text::istUtf8(text) == gueltig, "istUtf8 widerspricht dem Dekodierer");
}

// Any file: UTF-8 comes out, or nothing. Text that went in as UTF-16 comes out as it was.
void utf16Pruefen(std::string_view eingabe) {
    const std::string mitMarke =
        "\xff\xfe" + std::string(eingabe.substr(0, eingabe.size() & ~std::size_t{1}));
    const auto text = ausUtf16Datei(mitMarke);
    pruefe(text.has_value(), "ausUtf16Datei verwirft eine Datei mit Marke");
    pruefe(text::istUtf8(*text), "ausUtf16Datei liefert kein UTF-8");
    if (!text::istUtf8(eingabe)) return;
    pruefe(ausUtf16Datei(alsExportDatei(eingabe)) == std::string(eingabe),
           "UTF-16 kommt nicht genau zurueck");
}

// Every value belongs to a key line of the text; there are never more values than lines.
void regDateiPruefen(std::string_view text) {
    const auto werte = regDateiLesen(text);
    const auto zeilen = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    pruefe(werte.size() <= zeilen, "regDateiLesen liefert mehr Werte als Zeilen");
    for (const auto& wert : werte) {
        pruefe(!wert.schluessel.empty(), "regDateiLesen: Wert ohne Schluessel");
        pruefe(text.find("[" + wert.schluessel + "]") != text.npos,
               "regDateiLesen: Schluessel steht nicht im Text");
    }
}

// Any name and data, written as reg writes them, are read back exactly, also after a wrapped
// value of another type.
void regDateiHinUndZurueck(std::string_view eingabe) {
    const std::string_view name = eingabe.substr(0, eingabe.size() / 2);
    const std::string_view daten = eingabe.substr(eingabe.size() / 2);
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n"
        "\"Bin\"=hex:00,\\\r\n  11\r\n" +
        regZitat(name) + "=" + regZitat(daten) + "\r\n\r\n";
    const auto werte = regDateiLesen(text);
    pruefe(werte.size() == 1, "regDateiLesen: geschriebener Wert nicht genau einmal gelesen");
    pruefe(werte[0].name == name && werte[0].daten == daten,
           "regDateiLesen: Wert kommt nicht genau zurueck");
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
    utf16Pruefen(eingabe);
    regDateiPruefen(eingabe);
    regDateiHinUndZurueck(eingabe);
    exeAusBefehlPruefen(eingabe);
    browserArtPruefen(eingabe);
    return 0;
}
