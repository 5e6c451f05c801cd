// The XDG Base Directory folders, as the specification defines them: a variable that is unset,
// empty or relative counts as not set.
#pragma once

#include <string>
#include <vector>

#include "system.h"

namespace quendrel::xdg {

// $HOME, or "" when it is not an absolute path.
std::string heim(System& system);
// $XDG_DATA_HOME, default $HOME/.local/share; "" when neither is usable.
std::string datenHeim(System& system);
// $XDG_CONFIG_HOME, default $HOME/.config; "" when neither is usable.
std::string konfigHeim(System& system);
// The absolute folders of $XDG_DATA_DIRS in their order, default /usr/local/share and /usr/share.
std::vector<std::string> datenOrdner(System& system);

}  // namespace quendrel::xdg
