// The launch sequence: target, installation, app window, URL handler.
#pragma once

#include "dienst_signatur.h"
#include "stufen.h"
#include "system.h"

namespace quendrel {

// One start of the launcher, with the stages of the system it runs on and the service's keys it
// trusts (none: it ignores a record's signature). The entry calls it and then returns 0.
void main(System& system, Stufen& stufen, const DienstSchluesselListe& schluessel);

}  // namespace quendrel
