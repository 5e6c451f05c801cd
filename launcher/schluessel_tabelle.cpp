// The table of the download service's public keys, as the build was given them.
#include "dienst_signatur.h"

namespace quendrel {

// Alone in its unit: no code compiled beside it sees what the slots hold, so a build without keys
// carries the same check as one with them, and the table keeps its place and size in the image
// whatever it holds. The marker is not empty, so the table lies among the read-only data.
extern const SchluesselTabelle kDienstSchluesselTabelle;
[[gnu::used]] const SchluesselTabelle kDienstSchluesselTabelle = {
    "#QAVR-SCHLUESSEL-1#",
    {
#include "dienst_schluessel.inc"
    },
};

}  // namespace quendrel
