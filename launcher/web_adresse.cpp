// Which addresses may leave the launcher.
#include "web_adresse.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text.h"

namespace quendrel {
namespace {

// A URL handler hands a file: or javascript: address to whatever program it names, and the tail
// block lies outside a signed download's signature: only the two web schemes are ever passed on.
std::optional<std::string_view> nachDemSchema(std::string_view url) {
    constexpr std::array<std::string_view, 2> schemata = {"http://", "https://"};
    for (const std::string_view schema : schemata) {
        if (text::gleichAsciiOhneGross(url.substr(0, schema.size()), schema))
            return url.substr(schema.size());
    }
    return std::nullopt;
}

// C1 controls are U+0080 to U+009F, in UTF-8 C2 80 to C2 9F. A line break or a zero byte would
// end the address early for some reader down the line and leave the rest to be read otherwise.
bool hatSteuerzeichen(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

}  // namespace

// Browsers end the authority at '\' as at '/'. An IPv6 host keeps its colons inside brackets.
std::optional<WebTeile> webTeile(std::string_view url) {
    const auto rest = nachDemSchema(url);
    if (!rest) return std::nullopt;
    const std::size_t ende = std::min(rest->find_first_of("/?#\\"), rest->size());
    std::string_view autoritaet = rest->substr(0, ende);
    if (const std::size_t at = autoritaet.rfind('@'); at != std::string_view::npos)
        autoritaet.remove_prefix(at + 1);
    if (autoritaet.starts_with('[')) {
        const std::size_t zu = autoritaet.find(']');
        autoritaet =
            zu == std::string_view::npos ? std::string_view{} : autoritaet.substr(0, zu + 1);
    } else {
        autoritaet = autoritaet.substr(0, autoritaet.find(':'));
    }
    return WebTeile{.wirt = autoritaet, .danach = rest->substr(ende)};
}

bool istWebAdresse(std::string_view url) {
    const auto teile = webTeile(url);
    return teile && !teile->wirt.empty() && !hatSteuerzeichen(url);
}

}  // namespace quendrel
