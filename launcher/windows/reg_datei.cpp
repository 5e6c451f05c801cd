// What `reg export` writes, read as text. The format, as Windows and Wine write it:
/*
    Windows Registry Editor Version 5.00

    [HKEY_CURRENT_USER\Software\Beispiel]
    "Name"="Daten mit \\ und \""
    @="der Standardwert"
    "Zahl"=dword:00000005
    "Pfad"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,\
      00,65,00,73,00,25,00,00,00
*/
// Lines end in CR LF. Data other than a string is hex bytes or a number after its type word, and
// long hex data goes on in lines of its own after a trailing backslash; such lines are read only
// to be passed over, so that one of them is never taken for a value of its own.
#include "reg_datei.h"

#include "text.h"

namespace quendrel {

namespace {

// The text of a quoted name or string that starts at `anfang` (at its opening quote), and where
// the text after its closing quote begins. Wine writes a line feed inside a value as \n, and
// likewise \r and \0; any other backslash stays as it is, with the character after it.
struct Gelesen {
    std::string text;
    std::size_t weiter;
};

std::optional<Gelesen> zitatLesen(std::string_view zeile, std::size_t anfang) {
    Gelesen g{{}, anfang + 1};
    while (g.weiter < zeile.size()) {
        const char c = zeile[g.weiter++];
        if (c == '"') return g;
        if (c != '\\') {
            g.text += c;
            continue;
        }
        if (g.weiter == zeile.size()) return std::nullopt;
        const char folgt = zeile[g.weiter++];
        switch (folgt) {
            case '\\':
            case '"': g.text += folgt; break;
            case 'n': g.text += '\n'; break;
            case 'r': g.text += '\r'; break;
            case '0': g.text += '\0'; break;
            default: g.text += '\\'; g.text += folgt;
        }
    }
    return std::nullopt;  // no closing quote
}

// A value line: its name and what follows the equals sign.
struct WertZeile {
    std::string name;
    std::string_view daten;
};

std::optional<WertZeile> wertZeileLesen(std::string_view zeile) {
    if (zeile.substr(0, 2) == "@=") return WertZeile{{}, zeile.substr(2)};
    if (zeile.empty() || zeile.front() != '"') return std::nullopt;
    auto name = zitatLesen(zeile, 0);
    if (!name || name->weiter >= zeile.size() || zeile[name->weiter] != '=') return std::nullopt;
    return WertZeile{std::move(name->text), zeile.substr(name->weiter + 1)};
}

// Quoted data, with nothing after the closing quote.
std::optional<std::string> zeichenketteLesen(std::string_view daten) {
    if (daten.empty() || daten.front() != '"') return std::nullopt;
    auto gelesen = zitatLesen(daten, 0);
    if (!gelesen || gelesen->weiter != daten.size()) return std::nullopt;
    return std::move(gelesen->text);
}

bool endetMitRueckstrich(std::string_view zeile) { return !zeile.empty() && zeile.back() == '\\'; }

}  // namespace

std::optional<std::string> ausUtf16Datei(std::string_view bytes) {
    if (bytes.size() % 2 != 0 || bytes.substr(0, 2) != "\xff\xfe") return std::nullopt;
    std::u16string einheiten;
    einheiten.reserve(bytes.size() / 2 - 1);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        const auto tief = static_cast<unsigned char>(bytes[i]);
        const auto hoch = static_cast<unsigned char>(bytes[i + 1]);
        einheiten += static_cast<char16_t>(tief | hoch << 8);
    }
    return text::utf8(einheiten);
}

std::vector<RegWert> regDateiLesen(std::string_view text) {
    std::vector<RegWert> werte;
    std::string schluessel;  // none before the first key line: values there belong to no key
    bool fortsetzung = false;
    while (!text.empty()) {
        const std::size_t ende = text.find('\n');
        std::string_view zeile = text.substr(0, ende);
        text.remove_prefix(ende == std::string_view::npos ? text.size() : ende + 1);
        if (!zeile.empty() && zeile.back() == '\r') zeile.remove_suffix(1);

        if (fortsetzung) {
            fortsetzung = endetMitRueckstrich(zeile);
            continue;
        }
        if (zeile.size() >= 2 && zeile.front() == '[' && zeile.back() == ']') {
            schluessel = std::string(zeile.substr(1, zeile.size() - 2));
            continue;
        }
        auto wert = wertZeileLesen(zeile);
        if (!wert) continue;  // the header, blank lines, anything else
        auto daten = zeichenketteLesen(wert->daten);
        if (!daten) {
            fortsetzung = endetMitRueckstrich(wert->daten);
            continue;
        }
        if (!schluessel.empty()) werte.push_back({schluessel, std::move(wert->name), *daten});
    }
    return werte;
}

std::string regZeichenkette(const std::vector<RegWert>& werte, std::string_view schluessel,
                            std::string_view name) {
    for (const RegWert& wert : werte) {
        if (text::gleichOhneGross(wert.schluessel, schluessel) &&
            text::gleichOhneGross(wert.name, name))
            return wert.daten;
    }
    return {};
}

}  // namespace quendrel
