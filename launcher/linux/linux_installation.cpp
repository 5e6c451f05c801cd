// Self-installation on Linux.
#include "linux_installation.h"

namespace quendrel::linuxstufe {

// Filled in by the installation work.
void installieren(LinuxDienste&, const std::string&) {}

}  // namespace quendrel::linuxstufe
