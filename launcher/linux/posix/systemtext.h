// The system's own words for an error number, in the form every failure of the POSIX layer takes.
#pragma once

#include <string>
#include <string_view>

#include "ergebnis.h"

namespace quendrel::posix {

// The system's text for the error number, in the user's language where the entry chose it,
// followed by the number: "No such file or directory (Fehler 2)".
std::string grund(int fehler);
// „<was>“: <grund>
Fehler systemFehler(std::string_view was, int fehler);

}  // namespace quendrel::posix
