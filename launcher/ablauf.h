// The launch sequence: target, installation, app window, URL handler.
#pragma once

#include <string>

#include "system.h"

namespace quendrel {

inline constexpr const char* kKeineAdresse =
    "Diese Datei enthält keine Serveradresse.\n\n"
    "Bitte die App erneut von der Quendrel-Seite herunterladen.";

// URL followed by "/app", nothing else changed.
std::string appAdresse(const std::string& url);

// One start of the launcher. The entry calls it and then returns 0.
void main(System& system);

}  // namespace quendrel
