// The tail block as the download service writes it: building it, finding an old one to replace,
// and planning the stamped launcher around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bild.h"
#include "ergebnis.h"
#include "plan.h"
#include "system.h"
#include "ziel.h"

namespace quendrel::stempel {

// `wert` as a JSON string literal, quotes included. Every character that could break the block's
// single line (control characters, U+2028, U+2029) is escaped, and so is "#", so that neither
// marker can ever occur inside the JSON. Fails on text that is not valid UTF-8, which no JSON
// reader accepts.
Ergebnis<std::string> jsonText(std::string_view wert);

// Line feed, start marker, {"pin":...,"url":...}, end marker, line feed.
Ergebnis<Bytes> endBlock(const Ziel& ziel);

// The image without the tail block it ends in, or unchanged when its last line is not one.
std::string_view ohneEndBlock(std::string_view bild);

// `wert` quoted for people to read, on one line: escaped like jsonText, but "#" stays as it
// is, format characters (bidirectional controls, zero-width characters) are escaped as well, and
// a byte that is not valid UTF-8 shows as \xNN.
std::string lesbarerText(std::string_view wert);

// What the launcher reads from a file with these bytes, by its own code: the record decoded from
// the tail block in the last 4096 bytes, or why the launcher would pass the file's end over (no
// block, a block it cannot decode, an empty URL).
Ergebnis<Ziel> endBlockPruefen(std::string_view datei);

// The same, without the reason.
std::optional<Ziel> endBlockLesen(std::string_view datei);

// The stamped launcher: the image, whose headers `kopf` holds as programmbildPruefen gave them
// (bild.h), any old block replaced by one for `ziel`. An unsigned image gets the block appended;
// a signed one gets it inside its certificate table, where it leaves the signature valid
// (signatur.h). Refuses what the launcher would not read back exactly (a block too long for the
// window the launcher scans) and a signed image whose certificate table it cannot safely change.
Ergebnis<Plan> stempelPlan(const Quelle& launcher, const Bildkopf& kopf, const Ziel& ziel);

}  // namespace quendrel::stempel
