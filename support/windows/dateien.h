// Whole files for the programs around the launcher: fixtures, records of the stand-ins, results.
#pragma once

#include <string>
#include <string_view>

#include "ergebnis.h"

namespace quendrel::stuetze {

Ergebnis<std::string> dateiLesen(const std::string& pfad);
// Creates or replaces the file.
Ergebnis<void> dateiSchreiben(const std::string& pfad, std::string_view inhalt);
// Creates the file when it is missing. Other processes may append at the same time: each call's
// bytes land together at the end.
Ergebnis<void> dateiAnhaengen(const std::string& pfad, std::string_view inhalt);

}  // namespace quendrel::stuetze
