// Messages on Linux.
#include "linux_meldung.h"

namespace quendrel::linuxstufe {

// Filled in by the message work.
void meldung(LinuxDienste& system, const std::string& text) { system.fehlerAusgeben(text); }

}  // namespace quendrel::linuxstufe
