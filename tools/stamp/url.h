// The server addresses the tool writes: only those the launcher can open once it appends "/app".
#pragma once

#include <string_view>

#include "ergebnis.h"

namespace quendrel::stempel {

// Accepts "http" or "https" (any letter case), "://", a host (a name of letters of any script,
// digits, dots and hyphens; an IPv4 address; or an IPv6 address in brackets), optionally ":" and
// a port from 1 to 65535, optionally a path that does not end in "/"; nothing else: no user
// name or password, no query, no fragment, no white space or control character anywhere.
// With a pin (`mitPin`) only https: the pin means something over TLS alone.
Ergebnis<void> urlPruefen(std::string_view url, bool mitPin);

}  // namespace quendrel::stempel
