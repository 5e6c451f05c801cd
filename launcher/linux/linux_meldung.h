// What the launcher says to the user on Linux: a dialog where there is a display and a dialog
// program, a notification where there is a display and none, else a line on standard error.
#pragma once

#include <string>

#include "linux_dienste.h"

namespace quendrel::linuxstufe {

enum class MeldungsArt {
    hinweis,  // a notice or an error the user can do nothing about here
    warnung,  // the launcher refused to go on for the user's safety
};

// Whether there is a display to show anything on: DISPLAY or WAYLAND_DISPLAY, not empty.
bool anzeigeDa(LinuxDienste& system);

// Returns once the user has dismissed the dialog (or at once, on standard error).
void meldung(LinuxDienste& system, const std::string& text, MeldungsArt art = MeldungsArt::hinweis);

}  // namespace quendrel::linuxstufe
