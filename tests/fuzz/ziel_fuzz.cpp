// Fuzzes the target record's sources: any bytes as the end of the own file and as the two
// server.json candidates, through ladeZiel over the fake system and through the pieces directly,
// by a launcher without keys and by one with the seeds' key (signatur_orakel.h), whose every
// accepted record must verify by libcrypto's own check, apart from the fake's BearSSL.
//
// Input: one byte of layout, then up to three texts separated by "\n====\n": the own file's end,
// the server.json beside it, the one in Resources. Layout bits 0 and 1 say which server.json
// files exist; the rest, times 100, is how many filler bytes precede the own file's end, so that
// markers land on both sides of the read window. The seeds with a "sig" are signed with the
// seeds' key.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_system.h"
#include "signatur_orakel.h"
#include "text.h"
#include "web_adresse.h"
#include "windows_stufen.h"
#include "ziel.h"

namespace {

using namespace quendrel;

[[noreturn]] void fehler(const char* was) {
    std::fprintf(stderr, "fuzz-ziel: %s\n", was);
    std::abort();
}

void pruefe(bool bedingung, const char* was) {
    if (!bedingung) fehler(was);
}

// What one JSON text should do to the record, read a second way: nlohmann's DOM parser with a
// callback that sees the top-level members in order, duplicates included. Nothing when the text
// is not JSON at all; otherwise the fields it assigns and whether every url/pin was text or null.
struct Erwartung {
    std::vector<std::pair<std::string Ziel::*, std::string>> zuweisungen;
    bool fehlerfrei = true;
};

std::string Ziel::*feldFuer(std::string_view name) {
    if (text::gleichOhneGross(name, "url")) return &Ziel::URL;
    if (text::gleichOhneGross(name, "pin")) return &Ziel::Pin;
    if (text::gleichOhneGross(name, "sig")) return &Ziel::Sig;
    return nullptr;
}

std::optional<Erwartung> erwarten(std::string_view json) {
    Erwartung erwartung;
    std::string Ziel::*offen = nullptr;  // the field whose value comes next
    using Ereignis = nlohmann::json::parse_event_t;
    auto beobachter = [&](int tiefe, Ereignis ereignis, nlohmann::json& wert) {
        if (tiefe != 1) return true;
        if (ereignis == Ereignis::key) {
            offen = feldFuer(wert.get_ref<const std::string&>());
        } else if (offen && ereignis == Ereignis::value) {
            if (wert.is_string()) {
                erwartung.zuweisungen.emplace_back(offen, wert.get<std::string>());
            } else if (!wert.is_null()) {
                erwartung.fehlerfrei = false;
            }
            offen = nullptr;
        } else if (offen &&
                   (ereignis == Ereignis::object_start || ereignis == Ereignis::array_start)) {
            erwartung.fehlerfrei = false;
            offen = nullptr;
        }
        return true;
    };
    const auto dom = nlohmann::json::parse(json.begin(), json.end(), beobachter, false);
    if (dom.is_discarded()) return std::nullopt;
    // A byte-order mark is not JSON text, although this parser would skip it.
    if (json.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    // Nor is a zero byte, where this parser would see the end of its input.
    if (json.find('\0') != std::string_view::npos) return std::nullopt;
    if (dom.is_null()) return Erwartung{};
    if (!dom.is_object()) return Erwartung{{}, false};
    return erwartung;
}

// jsonLesen must agree with the second reading, starting from a record that already holds text.
void jsonPruefen(std::string_view json) {
    const Ziel vorher{"https://vorher", "vorherpin", "vorhersig"};
    Ziel ziel = vorher;
    const bool fehlerfrei = jsonLesen(json, ziel);

    Ziel erwartet = vorher;
    const auto erwartung = erwarten(json);
    if (!erwartung) {
        pruefe(!fehlerfrei, "jsonLesen nimmt einen Text an, der kein JSON ist");
    } else {
        pruefe(fehlerfrei == erwartung->fehlerfrei, "jsonLesen meldet Fehler anders als erwartet");
        for (const auto& [feld, wert] : erwartung->zuweisungen) erwartet.*feld = wert;
    }
    pruefe(ziel.URL == erwartet.URL, "jsonLesen setzt URL falsch");
    pruefe(ziel.Pin == erwartet.Pin, "jsonLesen setzt Pin falsch");
    pruefe(ziel.Sig == erwartet.Sig, "jsonLesen setzt Sig falsch");
}

// The block between the last start marker and the first end marker after it, by plain search.
std::optional<std::string_view> blockNaiv(std::string_view ende) {
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i + kStartMarke.size() <= ende.size(); ++i) {
        if (ende.substr(i, kStartMarke.size()) == kStartMarke) start = i + kStartMarke.size();
    }
    if (!start) return std::nullopt;
    for (std::size_t i = *start; i + kEndMarke.size() <= ende.size(); ++i) {
        if (ende.substr(i, kEndMarke.size()) == kEndMarke) return ende.substr(*start, i - *start);
    }
    return std::nullopt;
}

void endBlockPruefen(std::string_view ende) {
    const auto block = endBlockFinden(ende);
    const auto naiv = blockNaiv(ende);
    pruefe(block.has_value() == naiv.has_value(), "endBlockFinden findet anders als die Suche");
    if (!block) return;
    pruefe(*block == *naiv, "endBlockFinden liefert einen anderen Block");
    // A view into the given bytes, not a copy that could dangle differently.
    pruefe(
        block->data() >= ende.data() && block->data() + block->size() <= ende.data() + ende.size(),
        "endBlockFinden zeigt ausserhalb der Bytes");
}

std::vector<std::string> teilen(std::string_view rest) {
    static constexpr std::string_view kTrenner = "\n====\n";
    std::vector<std::string> teile;
    while (teile.size() < 2) {
        const auto pos = rest.find(kTrenner);
        if (pos == rest.npos) break;
        teile.emplace_back(rest.substr(0, pos));
        rest.remove_prefix(pos + kTrenner.size());
    }
    teile.emplace_back(rest);
    return teile;
}

// What the sequence of sources should find: the record, or whether a web address went without a
// valid signature.
struct Erwartet {
    std::optional<GeladenesZiel> ziel;
    bool unbestaetigt = false;
};

// The whole sequence of sources, built from the pieces that are tested one by one above; with
// `geschluesselt` a source counts only when libcrypto verifies the record under the seeds' key.
Erwartet ladenErwartet(const std::string& datei, const std::vector<const std::string*>& kandidaten,
                       bool geschluesselt) {
    Erwartet erwartet;
    GeladenesZiel g;
    const auto zaehlt = [&](bool gelesen) {
        if (!gelesen || !istWebAdresse(g.ziel.URL)) return false;
        if (!geschluesselt ||
            orakel::bestaetigt(orakel::kSaatSchluessel, g.ziel.URL, g.ziel.Pin, g.ziel.Sig)) {
            erwartet.ziel = g;
            return true;
        }
        erwartet.unbestaetigt = true;
        return false;
    };
    const std::string_view ende =
        std::string_view(datei).substr(datei.size() - std::min(datei.size(), kEndeFenster));
    const auto block = blockNaiv(ende);
    if (zaehlt(block && jsonLesen(*block, g.ziel))) return erwartet;
    g.herkunft = Herkunft::serverJson;
    for (const std::string* inhalt : kandidaten) {
        const bool lesbar = inhalt && inhalt->size() <= kServerJsonHoechstens;
        if (zaehlt(lesbar && jsonLesen(*inhalt, g.ziel))) return erwartet;
    }
    return erwartet;
}

// ladeZiel over the fake, against the expectation, by a launcher with these keys.
void ladenPruefen(test::FakeSystem& system, const std::string& eigenerPfad,
                  const std::string& datei, const std::vector<const std::string*>& kandidaten,
                  const DienstSchluesselListe& schluessel) {
    const auto ziel = ladeZiel(system, eigenerPfad,
                               WindowsStufen(system).serverJsonOrte(eigenerPfad), schluessel);
    const auto erwartet = ladenErwartet(datei, kandidaten, !schluessel.empty());
    pruefe(ziel.ok() == erwartet.ziel.has_value(), "ladeZiel findet anders als erwartet");
    if (!ziel) {
        pruefe(ziel.fehler() == (erwartet.unbestaetigt
                                     ? "Serveradresse nicht vom Quendrel-Dienst best\xC3\xA4tigt"
                                     : "keine Serveradresse gefunden"),
               "ladeZiel meldet einen anderen Fehler");
        return;
    }
    const Ziel& z = ziel->ziel;
    pruefe(istWebAdresse(z.URL), "ladeZiel meldet Erfolg ohne Webadresse");
    pruefe(z.URL == erwartet.ziel->ziel.URL && z.Pin == erwartet.ziel->ziel.Pin &&
               z.Sig == erwartet.ziel->ziel.Sig,
           "ladeZiel liefert ein anderes Ziel");
    pruefe(ziel->herkunft == erwartet.ziel->herkunft, "ladeZiel nennt eine andere Herkunft");
    // The oracle: what a keyed launcher takes, libcrypto verifies under its key.
    pruefe(schluessel.empty() || orakel::bestaetigt(orakel::kSaatSchluessel, z.URL, z.Pin, z.Sig),
           "ein Launcher mit Schluessel nimmt einen Datensatz, den libcrypto nicht bestaetigt");
    // What the installation writes beside its copy reads back as the same record, signature
    // included, so that a keyed installed copy opens it again.
    Ziel zurueck;
    pruefe(jsonLesen(serverJsonText(z), zurueck) && zurueck.URL == z.URL && zurueck.Pin == z.Pin &&
               zurueck.Sig == z.Sig,
           "serverJsonText liest sich anders zurueck");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0) return 0;
    const unsigned layout = daten[0];
    const auto teile =
        teilen(std::string_view(reinterpret_cast<const char*>(daten) + 1, groesse - 1));

    const std::string datei = std::string((layout >> 2) * 100, 'x') + teile[0];
    const std::string* beiDatei = (layout & 1) && teile.size() > 1 ? &teile[1] : nullptr;
    const std::string* inResources = (layout & 2) && teile.size() > 2 ? &teile[2] : nullptr;

    for (const auto& teil : teile) {
        jsonPruefen(teil);
        endBlockPruefen(teil);
    }
    endBlockPruefen(datei);

    test::FakeSystem system;
    const std::string eigenerPfad = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
    system.datei(eigenerPfad, datei);
    if (beiDatei) system.datei("C:\\Users\\ana\\Downloads\\server.json", *beiDatei);
    if (inResources) system.datei("C:\\Users\\ana\\Resources\\server.json", *inResources);

    ladenPruefen(system, eigenerPfad, datei, {beiDatei, inResources}, {});
    ladenPruefen(system, eigenerPfad, datei, {beiDatei, inResources}, {orakel::kSaatSchluessel});
    // Only the window at the end of the own file is read, never the whole of it.
    for (const auto& zeile : system.protokoll) {
        pruefe(zeile != "lesen " + eigenerPfad, "ladeZiel liest die ganze eigene Datei");
    }
    return 0;
}
