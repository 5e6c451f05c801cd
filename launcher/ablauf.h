// The launch sequence: target, installation, app window, URL handler.
#pragma once

#include "system.h"

namespace quendrel {

// One start of the launcher. The entry calls it and then returns 0.
void main(System& system);

}  // namespace quendrel
