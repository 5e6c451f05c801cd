// Files written so that a failed or cut-off write never leaves a broken file in their place.
#pragma once

#include <string>
#include <string_view>

#include "system.h"

namespace quendrel {

// The bytes go to a file of this run's own beside `ziel`, onto the disk, and then replace `ziel`
// in one move. On any failure the temporary file is removed and `ziel` stays as it was.
bool sicherSchreiben(System& system, const std::string& ziel, std::string_view inhalt,
                     Rechte rechte);

// The same for a copy of the file `quelle`, read in pieces. The copy counts only when exactly the
// size seen at the opening arrived.
bool sicherKopieren(System& system, const std::string& quelle, const std::string& ziel,
                    Rechte rechte);

}  // namespace quendrel
