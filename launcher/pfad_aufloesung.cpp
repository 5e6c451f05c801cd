// The own path.
#include "pfad_aufloesung.h"

namespace quendrel {

// Placeholder implementations, replaced by the real ones.
Ergebnis<std::string> endgueltigerPfad(System&, const std::string& pfad) { return pfad; }

std::string eigenenPfadBestimmen(System& system) {
    std::string gemeldet = system.eigenerPfad();
    auto aufgeloest = endgueltigerPfad(system, gemeldet);
    return aufgeloest ? *aufgeloest : gemeldet;
}

}  // namespace quendrel
