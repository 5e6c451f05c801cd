// The target record and its sources: the tail block at the end of the own file, then the
// server.json files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dienst_signatur.h"
#include "ergebnis.h"
#include "system.h"

namespace quendrel {

struct Ziel {
    std::string URL;
    std::string Pin;
    std::string Sig = {};  // the download service's signature over URL and pin (dienst_signatur.h)
};

// Where a loaded record came from. A copy of the own file carries its tail block along; a record
// that a server.json had a part in must be written beside the installed copy, or the copy would
// start without an address.
enum class Herkunft {
    endBlock,    // the own file's tail block alone
    serverJson,  // a server.json, possibly with fields the rejected tail block had set
};

struct GeladenesZiel {
    Ziel ziel;
    Herkunft herkunft = Herkunft::endBlock;
};

inline constexpr std::string_view kStartMarke = "#QAVR-ZIEL#";
inline constexpr std::string_view kEndMarke = "#QAVR-ENDE#";
inline constexpr std::size_t kEndeFenster = 4096;  // only this much of the file's end is read
// A server.json larger than this counts as unreadable: no real record comes near it, and no
// file can make the launcher hold more in memory.
inline constexpr std::uint64_t kServerJsonHoechstens = 1 << 20;

// Decodes one JSON object into the record. Returns false on a decoding error; invalid JSON
// changes nothing, a wrongly typed value leaves the other key's change in place.
bool jsonLesen(std::string_view json, Ziel& ziel);

// The JSON text of the tail block in the given bytes (the file's end), or nothing.
std::optional<std::string_view> endBlockFinden(std::string_view ende);

// The record as a server.json holds it: "pin" and "sig" when there are, then "url". The
// signature goes along, so that a keyed installed copy opens the record again.
std::string serverJsonText(const Ziel& ziel);

// Gives the installed copy the record this run found: a copy of the own file carries its tail
// block along, any other record is written as `serverJson` beside it, complete or not at all.
// False when that write failed.
bool zielMitgeben(System& system, const GeladenesZiel& geladen, const std::string& serverJson);

// The address the app window opens: the URL followed by "/app", nothing else changed.
std::string appAdresse(const std::string& url);

// The target from the own path's tail block or else the first usable of the server.json files. A
// source is usable when the record's URL is a web address once that source is read and, when
// there are keys, its `Sig` verifies under one of them. The error is kServeradresseNichtBestaetigt
// when a source failed for the signature alone.
Ergebnis<GeladenesZiel> ladeZiel(System& system, const std::string& eigenerPfad,
                                 const std::vector<std::string>& serverJsonOrte,
                                 const DienstSchluesselListe& schluessel);

}  // namespace quendrel
