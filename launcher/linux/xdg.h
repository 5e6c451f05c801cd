// The XDG Base Directory folders, as freedesktop.org defines them: a variable that is unset,
// empty or relative counts as not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux_dienste.h"

namespace quendrel::xdg {

// $HOME, or the account's home from the user database when HOME is not set; "" when that is
// not an absolute path.
std::string heim(LinuxDienste& system);
// $XDG_DATA_HOME, default $HOME/.local/share; "" when neither is usable.
std::string datenHeim(LinuxDienste& system);
// $XDG_CONFIG_HOME, default $HOME/.config; "" when neither is usable.
std::string konfigHeim(LinuxDienste& system);
// The absolute folders of $XDG_DATA_DIRS in their order, default /usr/local/share and /usr/share.
std::vector<std::string> datenOrdner(LinuxDienste& system);

// The desktop folder a user-dirs.dirs text names, read without a shell: the last line
// XDG_DESKTOP_DIR="$HOME/..." or XDG_DESKTOP_DIR="/..." (the shell escapes \" \\ \$ \` undone),
// with `heim` put for "$HOME". Nothing when no line is usable: one whose value would need more
// of a shell (another variable, a command, text after the closing quote) counts as not there.
std::optional<std::string> desktopAusUserDirs(std::string_view text, std::string_view heim);
// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop; "" when there is no
// usable home, or when the file sets the desktop to the home itself, which is how xdg-user-dirs
// marks a folder the user has done away with.
std::string desktopOrdner(LinuxDienste& system);

}  // namespace quendrel::xdg
