// The host and path of a web address as the browser's URL parser leaves them: the part of the
// address that Chromium-family browsers name an app window by, on Wayland and on Windows alike.
// Pure text work.
#pragma once

#include <string>
#include <string_view>

namespace quendrel::kanonisch {

// One label in Punycode (RFC 3492), without the "xn--" prefix; "" for code points it cannot
// take (none past U+10FFFF arrive from UTF-8).
std::string punycode(std::u32string_view label);

// The host as the browser's URL parser leaves it: percent escapes undone, lower case, each label
// with characters beyond ASCII in Punycode ("xn--…"), an IPv4 address written in any of the
// number forms the parser takes (1, 2, 3 or 4 parts; octal, hex) in dotted decimal, an IPv6
// address in brackets as the URL standard serializes it ("[::ffff:7f00:1]"); one the parser
// refuses keeps its text, lower-cased.
std::string host(std::string_view host);

// The path from its first '/' (or empty) up to the query or fragment, as the parser leaves it:
// backslashes as slashes, dot segments resolved, characters outside the path's set
// percent-encoded, escapes kept as written, "/" when there is none.
std::string pfad(std::string_view pfad);

// "<host>_<path>" of a web address, from the canonical host (no user information, no port) and
// the canonical path (query and fragment left out): the browser's application name for an
// --app window.
std::string appName(std::string_view adresse);

// The address as the browser's --app switch can take it: that switch is read as ASCII only, and a
// value with any other character opens no app window at all. So a host beyond ASCII in its
// canonical form (Punycode), every other byte beyond ASCII percent-encoded, as the URL parser would
// encode it; an address all in ASCII stays exactly as written.
std::string asciiAdresse(std::string_view adresse);

}  // namespace quendrel::kanonisch
