// The program lookup on PATH.
#pragma once

#include <string>
#include <string_view>

#include "linux_dienste.h"

namespace quendrel {

// The first executable file `name` in the absolute folders of PATH, or "". Empty and relative
// entries are passed over, so the current folder is never searched; a name with a slash is no
// bare name and is not looked up.
std::string programmSuchen(LinuxDienste& system, std::string_view name);

}  // namespace quendrel
