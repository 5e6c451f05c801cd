// The server addresses the tool writes: only those the launcher can open once it appends "/app".
#pragma once

#include <string_view>

#include "ergebnis.h"

namespace quendrel::stempel {

// Accepts "http" or "https" (any letter case), "://", a host, optionally ":" and a port from 1
// to 65535, optionally a path that does not end in "/"; nothing else: no user name or password,
// no query, no fragment, no white space or control character anywhere. The host is an IPv6
// address in brackets, written as browsers write it; or a name that the browser reads as
// written: ICU's UTS #46 processing, as the browser runs it, plus the joiner rule and the DNS
// lengths, finds no fault in it, and maps or drops none of its characters (ASCII letters
// lower-cased aside); a name of labels of letters of any script, digits and hyphens, none empty,
// none beginning or ending with a hyphen. When the host as processed ends in a number, which
// makes it an IPv4 address to a browser, it must be four decimal numbers from 0 to 255 without
// leading zeros. With a pin (`mitPin`) only https: the pin means something over TLS alone.
Ergebnis<void> urlPruefen(std::string_view url, bool mitPin);

// The host alone, as it stands in the URL between "://" and the port or path (an IPv6 address
// with its brackets), by the rules above; the reason names the host as "its host …".
Ergebnis<void> hostPruefen(std::string_view host);

// Whether `c` is one of Unicode's format characters (general category Cf, by ICU's data):
// bidirectional controls such as U+202E, zero-width characters such as U+200B, the soft hyphen,
// tags.
bool formatZeichen(char32_t c);

}  // namespace quendrel::stempel
