// The tail block as the download service writes it: building it, finding an old one to replace,
// and checking that the file it goes on is a Windows program image.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ergebnis.h"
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

// Checks for the MZ header and the PE signature it points to.
Ergebnis<void> programmbildPruefen(std::string_view bild);

// What the launcher reads from a file with these bytes, by its own code: the record decoded from
// the tail block in the last 4096 bytes, or nothing when no usable block is there.
std::optional<Ziel> endBlockLesen(std::string_view datei);

// The stamped launcher: the image, any old block replaced by one for `ziel`. Refuses what the
// launcher would not read back exactly: a block too long for the window the launcher scans.
Ergebnis<Bytes> stempeln(std::string_view launcher, const Ziel& ziel);

}  // namespace quendrel::stempel
