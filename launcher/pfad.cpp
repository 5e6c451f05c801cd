// Windows path text.
#include "pfad.h"

namespace quendrel::pfad {

// Placeholder implementations, replaced by the real ones.
std::string_view laufwerk(std::string_view p) {
    return (p.size() >= 2 && p[1] == ':') ? p.substr(0, 2) : std::string_view{};
}
bool istAbsolut(std::string_view p) {
    auto l = laufwerk(p);
    return l.size() < p.size() && istTrenner(p[l.size()]);
}
std::string saeubern(std::string_view p) {
    std::string r(p);
    for (auto& c : r) if (c == '/') c = '\\';
    return r.empty() ? "." : r;
}
std::string verbinden(std::initializer_list<std::string_view> teile) {
    std::string r;
    for (auto t : teile) {
        if (t.empty()) continue;
        if (!r.empty()) r += '\\';
        r += t;
    }
    return saeubern(r);
}
std::string ordner(std::string_view p) {
    auto i = p.find_last_of("\\/");
    return i == p.npos ? "." : saeubern(p.substr(0, i));
}
std::string dateiname(std::string_view p) {
    auto i = p.find_last_of("\\/");
    return std::string(i == p.npos ? p : p.substr(i + 1));
}
std::string endung(std::string_view p) {
    auto n = dateiname(p);
    auto i = n.rfind('.');
    return i == n.npos ? "" : n.substr(i);
}

}  // namespace quendrel::pfad
