// What the launcher says to the user on Linux: a dialog where there is a display and a dialog
// program, a notification where there is a display and none, else a line on standard error.
#pragma once

#include <string>

#include "linux_dienste.h"

namespace quendrel::linuxstufe {

// Returns once the user has dismissed the dialog (or at once, on standard error).
void meldung(LinuxDienste& system, const std::string& text);

}  // namespace quendrel::linuxstufe
