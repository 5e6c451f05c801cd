// Self-installation.
#include "installation.h"

namespace quendrel {

// Placeholder implementation, replaced by the real one.
void installieren(System&, const std::string&) {}

}  // namespace quendrel
