// Scratch folders of the tests and the bench: made fresh for a case, removed after it.
#pragma once

#include <string>

#include "ergebnis.h"

namespace quendrel::stuetze {

// Removes the folder and everything in it, as far as it can. Links are removed, never followed:
// what a link in a scratch folder points to is not the test's to remove.
void baumLoeschen(const std::string& ordner);

// The folder, empty: whatever stood at the path before is removed first.
Ergebnis<void> frischerOrdner(const std::string& ordner);

}  // namespace quendrel::stuetze
