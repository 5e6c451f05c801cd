// The program lookup on PATH.
#include "suchpfad.h"

#include <algorithm>

#include "linux_pfad.h"

namespace quendrel {

// Tries the PATH folders in order through the system layer and returns the first match as a joined
// path, so earlier folders win.
std::string programmSuchen(LinuxDienste& system, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const std::string liste = system.umgebungsVariable("PATH").value_or("");
    std::size_t anfang = 0;
    while (anfang <= liste.size()) {
        // Without a further colon, find gives npos, cut to the length: "/bin:/usr/bin" ends at 4,
        // then 13, and anfang 14 stops the loop.
        const std::size_t ende = std::min(liste.find(':', anfang), liste.size());
        const std::string_view ordner = std::string_view(liste).substr(anfang, ende - anfang);
        anfang = ende + 1;
        if (!linux_pfad::istAbsolut(ordner)) continue;
        std::string kandidat = linux_pfad::verbinden({ordner, name});
        // Folders can carry execute permission too, hence both checks.
        if (system.pfadPruefen(kandidat).istDatei() && system.istAusfuehrbar(kandidat))
            return kandidat;
    }
    return {};
}

}  // namespace quendrel
