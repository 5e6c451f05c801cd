// The XDG Base Directory folders.
#include "xdg.h"

#include <algorithm>

#include "linux_pfad.h"

namespace quendrel::xdg {
namespace {

std::string absolut(System& system, const char* name) {
    std::string wert = system.umgebungsVariable(name).value_or("");
    return linux_pfad::istAbsolut(wert) ? wert : std::string{};
}

std::string oderUnterHeim(System& system, const char* name, std::string_view unterHeim) {
    std::string wert = absolut(system, name);
    if (!wert.empty()) return wert;
    const std::string h = heim(system);
    return h.empty() ? std::string{} : linux_pfad::verbinden({h, unterHeim});
}

}  // namespace

std::string heim(System& system) { return absolut(system, "HOME"); }

std::string datenHeim(System& system) {
    return oderUnterHeim(system, "XDG_DATA_HOME", ".local/share");
}

std::string konfigHeim(System& system) {
    return oderUnterHeim(system, "XDG_CONFIG_HOME", ".config");
}

std::vector<std::string> datenOrdner(System& system) {
    const std::string liste = system.umgebungsVariable("XDG_DATA_DIRS").value_or("");
    std::vector<std::string> ordner;
    std::size_t anfang = 0;
    while (anfang <= liste.size()) {
        const std::size_t ende = std::min(liste.find(':', anfang), liste.size());
        const std::string eintrag = liste.substr(anfang, ende - anfang);
        if (linux_pfad::istAbsolut(eintrag)) ordner.push_back(eintrag);
        anfang = ende + 1;
    }
    if (ordner.empty()) return {"/usr/local/share", "/usr/share"};
    return ordner;
}

}  // namespace quendrel::xdg
