// The own path: the module file name with its links resolved and its spelling normalised.
#pragma once

#include <string>

#include "ergebnis.h"
#include "windows_dienste.h"

namespace quendrel {

inline constexpr int kHoechstensVerknuepfungen = 255;

// Resolves the symbolic links in an absolute path, element by element, and spells every element
// as the file system stores it, drive letter in capitals. Fails at a junction or another reparse
// point, at a missing element and after more than 255 links.
Ergebnis<std::string> endgueltigerPfad(WindowsDienste& system, const std::string& pfad);

// The resolved module path, or the path as the system reported it when resolution fails.
std::string eigenenPfadBestimmen(WindowsDienste& system);

}  // namespace quendrel
