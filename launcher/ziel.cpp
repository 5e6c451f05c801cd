// The target record and its sources.
#include "ziel.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "kopie.h"
#include "text.h"
#include "texte.h"
#include "web_adresse.h"

namespace quendrel {

namespace {

// Collects what one JSON text would do to the record while the parser checks its grammar.
// Nothing is applied until the whole text has parsed: invalid JSON must change no field.
class ZielSammler {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    // One assignment to a field, or a value of the wrong type for it.
    struct Aenderung {
        std::string Ziel::*feld;
        std::optional<std::string> wert;  // empty: wrong type, a decoding error
    };

    std::vector<Aenderung> aenderungen;
    bool falscherTyp = false;  // a top-level value that is not an object (nor null)

    bool null() { return wert(std::nullopt, true); }
    bool boolean(bool) { return wert(std::nullopt, false); }
    bool number_integer(number_integer_t) { return wert(std::nullopt, false); }
    bool number_unsigned(number_unsigned_t) { return wert(std::nullopt, false); }
    bool number_float(number_float_t, const string_t&) { return wert(std::nullopt, false); }
    bool string(string_t& s) { return wert(std::move(s), false); }
    bool binary(binary_t&) { return wert(std::nullopt, false); }

    bool start_object(std::size_t) { return verschachteln(false); }
    bool end_object() { return zurueck(); }
    bool start_array(std::size_t) { return verschachteln(true); }
    bool end_array() { return zurueck(); }

    bool key(string_t& name) {
        if (tiefe_ == 1) feld_ = feldFuer(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    static std::string Ziel::*feldFuer(std::string_view name) {
        if (text::gleichOhneGross(name, "url")) return &Ziel::URL;
        if (text::gleichOhneGross(name, "pin")) return &Ziel::Pin;
        if (text::gleichOhneGross(name, "sig")) return &Ziel::Sig;
        return nullptr;
    }

    // A scalar value: at the top level, in the record's object, or deeper (ignored).
    bool wert(std::optional<std::string> s, bool istNull) {
        if (tiefe_ == 0) {
            if (!istNull) falscherTyp = true;
        } else if (tiefe_ == 1 && feld_) {
            if (!istNull) aenderungen.push_back({feld_, std::move(s)});
            feld_ = nullptr;
        }
        return true;
    }

    bool verschachteln(bool istArray) {
        if (tiefe_ == 0 && istArray) falscherTyp = true;
        if (tiefe_ == 1 && feld_) {
            aenderungen.push_back({feld_, std::nullopt});  // an object or array where text belongs
            feld_ = nullptr;
        }
        ++tiefe_;
        return true;
    }

    bool zurueck() {
        --tiefe_;
        return true;
    }

    int tiefe_ = 0;
    std::string Ziel::*feld_ = nullptr;
};

}  // namespace

bool jsonLesen(std::string_view json, Ziel& ziel) {
    // The parser would skip a byte-order mark; JSON text does not allow one.
    if (json.substr(0, 3) == "\xEF\xBB\xBF") return false;
    // The parser also takes a zero byte for the end of its input and would accept whatever
    // follows it. No JSON text holds one (inside a string it must be escaped).
    if (json.find('\0') != std::string_view::npos) return false;
    ZielSammler sammler;
    if (!nlohmann::json::sax_parse(json.begin(), json.end(), &sammler,
                                   nlohmann::json::input_format_t::json, true)) {
        return false;
    }
    if (sammler.falscherTyp) return false;

    bool fehlerfrei = true;
    for (auto& aenderung : sammler.aenderungen) {
        if (aenderung.wert) {
            ziel.*aenderung.feld = std::move(*aenderung.wert);
        } else {
            fehlerfrei = false;
        }
    }
    return fehlerfrei;
}

std::optional<std::string_view> endBlockFinden(std::string_view ende) {
    const auto start = ende.rfind(kStartMarke);
    if (start == ende.npos) return std::nullopt;
    const auto inhalt = start + kStartMarke.size();
    const auto schluss = ende.find(kEndMarke, inhalt);
    if (schluss == ende.npos) return std::nullopt;
    return ende.substr(inhalt, schluss - inhalt);
}

namespace {

// Whether the own file's tail block was there and decoded into the record without error.
bool ausEndBlock(System& system, const std::string& eigenerPfad, Ziel& ziel) {
    auto ende = system.endeLesen(eigenerPfad, kEndeFenster);
    if (!ende) return false;
    auto json = endBlockFinden(*ende);
    return json && jsonLesen(*json, ziel);
}

bool ausDatei(System& system, const std::string& pfad, Ziel& ziel) {
    auto inhalt = system.dateiLesen(pfad, kServerJsonHoechstens);
    return inhalt && jsonLesen(*inhalt, ziel);
}

// Whether the record's signature, in its one spelling, verifies under one of the keys over the
// URL and pin as they stand.
bool bestaetigt(System& system, const Ziel& ziel, const DienstSchluesselListe& schluessel) {
    const auto signatur = signaturLesen(ziel.Sig);
    if (!signatur) return false;
    const Bytes nachricht = zielNachricht(ziel.URL, ziel.Pin);
    for (const DienstSchluessel& s : schluessel) {
        if (system.signaturPruefen(s, nachricht, *signatur)) return true;
    }
    return false;
}

// What a source read made of the record.
enum class Quelle {
    ungueltig,     // not there, not decoded, or no web address after it
    unbestaetigt,  // a web address that a keyed launcher finds no valid signature for
    gilt,
};

Quelle bewerten(System& system, bool gelesen, const Ziel& ziel,
                const DienstSchluesselListe& schluessel) {
    if (!gelesen || !istWebAdresse(ziel.URL)) return Quelle::ungueltig;
    if (schluessel.empty() || bestaetigt(system, ziel, schluessel)) return Quelle::gilt;
    return Quelle::unbestaetigt;
}

}  // namespace

// Every source decodes into the same record: a field one source set stays for the next, and so
// does an address that was no web address, which then fails every later source too. With keys a
// source also needs the service's signature over the record as it stands after it.
Ergebnis<GeladenesZiel> ladeZiel(System& system, const std::string& eigenerPfad,
                                 const std::vector<std::string>& serverJsonOrte,
                                 const DienstSchluesselListe& schluessel) {
    GeladenesZiel geladen;
    bool unbestaetigt = false;
    const auto zaehlt = [&](bool gelesen) {
        const Quelle quelle = bewerten(system, gelesen, geladen.ziel, schluessel);
        unbestaetigt = unbestaetigt || quelle == Quelle::unbestaetigt;
        return quelle == Quelle::gilt;
    };
    if (zaehlt(ausEndBlock(system, eigenerPfad, geladen.ziel))) return geladen;

    geladen.herkunft = Herkunft::serverJson;
    for (const std::string& kandidat : serverJsonOrte) {
        if (zaehlt(ausDatei(system, kandidat, geladen.ziel))) return geladen;
    }
    return Fehler{unbestaetigt ? kServeradresseNichtBestaetigt : kKeineServeradresse};
}

namespace {

// A JSON string: only the quote, the backslash and the controls need escaping. The values come
// from the JSON parser, which takes only valid UTF-8, so every other byte stands as it is. Written
// here rather than by the library's serializer, which would add a tenth to the programs' size.
std::string jsonZeichenkette(std::string_view wert) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string r = "\"";
    for (const char c : wert) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            r += '\\';
            r += c;
        } else if (b < 0x20) {
            r += "\\u00";
            r += kHex[b >> 4];
            r += kHex[b & 0xF];
        } else {
            r += c;
        }
    }
    return r + '"';
}

}  // namespace

std::string serverJsonText(const Ziel& ziel) {
    std::string json = "{";
    if (!ziel.Pin.empty()) json += "\"pin\":" + jsonZeichenkette(ziel.Pin) + ",";
    if (!ziel.Sig.empty()) json += "\"sig\":" + jsonZeichenkette(ziel.Sig) + ",";
    return json + "\"url\":" + jsonZeichenkette(ziel.URL) + "}";
}

bool zielMitgeben(System& system, const GeladenesZiel& geladen, const std::string& serverJson) {
    return geladen.herkunft == Herkunft::endBlock ||
           sicherSchreiben(system, serverJson, serverJsonText(geladen.ziel), Rechte::gewoehnlich);
}

std::string appAdresse(const std::string& url) { return url + "/app"; }

}  // namespace quendrel
