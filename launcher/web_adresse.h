// Which addresses may leave the launcher: only web addresses go to a browser or to the system's
// URL handler.
#pragma once

#include <optional>
#include <string_view>

namespace quendrel {

// http:// or https:// in any letter case, then a host that is not empty, and no control character
// anywhere (C0, DEL, C1). The host is the text up to the first '/', '?', '#' or '\', less any user
// information up to its last '@' and any port. Spaces and quotes in the path are the server's own
// business and pass.
bool istWebAdresse(std::string_view url);

// A web address split as that rule and browsers split it: the host (user information and port
// left out, an IPv6 address with its brackets; empty when there is none) and what follows the
// authority (path, query and fragment). Nothing unless it begins with http:// or https://.
struct WebTeile {
    std::string_view wirt;
    std::string_view danach;
};
std::optional<WebTeile> webTeile(std::string_view url);

}  // namespace quendrel
