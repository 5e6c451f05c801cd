// The launch sequence: target, installation, app window, URL handler.
#pragma once

#include "stufen.h"
#include "system.h"

namespace quendrel {

// One start of the launcher, with the stages of the system it runs on. The entry calls it and
// then returns 0.
void main(System& system, Stufen& stufen);

}  // namespace quendrel
