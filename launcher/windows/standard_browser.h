// The last stage of a start: the hand-off to the system's URL handler.
#pragma once

#include <string>

#include "system.h"

namespace quendrel {

// Starts rundll32's URL handler on the address, not hidden, not waited for; failures ignored.
void standardBrowser(System& system, const std::string& adresse);

}  // namespace quendrel
