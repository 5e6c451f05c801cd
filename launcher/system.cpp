// Helpers shared by every implementation of the system layer.
#include "system.h"

namespace quendrel {

Start versteckt(Start start) {
    start.verborgen = true;
    return start;
}

}  // namespace quendrel
