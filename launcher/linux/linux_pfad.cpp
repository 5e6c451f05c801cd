// Linux path text.
#include "linux_pfad.h"

namespace quendrel::linux_pfad {
namespace {

std::string_view ohneSchlussStriche(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}

}  // namespace

std::string verbinden(std::initializer_list<std::string_view> teile) {
    std::string r;
    for (std::string_view teil : teile) {
        if (teil.empty()) continue;
        if (r.empty()) {
            r = teil;
            continue;
        }
        while (!r.empty() && r.back() == '/') r.pop_back();
        while (!teil.empty() && teil.front() == '/') teil.remove_prefix(1);
        r += '/';
        r += teil;
    }
    return r;
}

std::string ordner(std::string_view p) {
    p = ohneSchlussStriche(p);
    const std::size_t strich = p.rfind('/');
    if (strich == std::string_view::npos) return {};
    if (strich == 0) return "/";
    return std::string(ohneSchlussStriche(p.substr(0, strich)));
}

std::string dateiname(std::string_view p) {
    p = ohneSchlussStriche(p);
    if (p == "/") return {};
    const std::size_t strich = p.rfind('/');
    return std::string(strich == std::string_view::npos ? p : p.substr(strich + 1));
}

}  // namespace quendrel::linux_pfad
