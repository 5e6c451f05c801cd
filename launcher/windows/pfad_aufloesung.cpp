// The own path.
#include "pfad_aufloesung.h"

#include <new>
#include <optional>
#include <vector>

#include "pfad.h"
#include "text.h"
#include "texte.h"

namespace quendrel {
namespace {

bool istLaufwerkBuchstabe(std::string_view v) {
    return v.size() == 2 && v[1] == ':' && text::istAsciiBuchstabe(v[0]);
}

// "c:" and "\\?\c:" get their letter in capitals; a share or device name stays as it is.
std::string volumenSchreiben(std::string_view volumen) {
    std::string r(volumen);
    if (istLaufwerkBuchstabe(r)) {
        r[0] = text::asciiGross(r[0]);
    } else if (r.size() == 6 && (r.starts_with("\\\\?\\") || r.starts_with("\\\\.\\")) &&
               istLaufwerkBuchstabe(r.substr(4))) {
        r[4] = text::asciiGross(r[4]);
    }
    return r;
}

std::vector<std::string> elemente(std::string_view rest) {
    std::vector<std::string> r;
    std::size_t anfang = 0;
    while (anfang < rest.size()) {
        auto ende = rest.find('\\', anfang);
        if (ende == rest.npos) ende = rest.size();
        if (ende > anfang) r.emplace_back(rest.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return r;
}

std::string anfuegen(std::string ordner, std::string_view name) {
    if (!pfad::istTrenner(ordner.back())) ordner += '\\';
    return ordner += name;
}

// Where a link leads, followed by the elements after it; nothing for a target that the walk
// cannot place (one relative to another drive's current folder).
std::optional<std::string> linkZiel(const std::string& ziel, std::string_view volumen,
                                    const std::string& ordnerDesLinks) {
    const std::string z = pfad::gewoehnlicheForm(ziel);
    if (z.empty()) return std::nullopt;
    if (pfad::istAbsolut(z)) return z;
    if (!pfad::laufwerk(z).empty()) return std::nullopt;
    if (pfad::istTrenner(z.front())) return std::string(volumen) + z;  // from the volume's root
    return pfad::verbinden({ordnerDesLinks, z});
}

Fehler scheitern(const std::string& pfad, const char* grund) {
    return Fehler{genannt(pfad, grund)};
}

}  // namespace

Ergebnis<std::string> endgueltigerPfad(WindowsDienste& system, const std::string& pfad) {
    std::string offen = pfad::saeubern(pfad);
    if (!pfad::istAbsolut(offen)) return scheitern(pfad, kKeinVollstaendigerPfad);
    int verknuepfungen = 0;
    // Each link turns the rest of the walk into a new path, which is then walked from its root:
    // a target may itself run through links, and ".." in it is resolved as Windows does, by text.
    for (;;) {
        const std::string_view volumen = pfad::laufwerk(offen);
        std::string fertig = volumenSchreiben(volumen) + "\\";
        const auto teile = elemente(std::string_view(offen).substr(volumen.size()));
        bool neu = false;
        for (std::size_t i = 0; i < teile.size() && !neu; ++i) {
            const std::string hier = anfuegen(fertig, teile[i]);
            const ElementInfo info = system.elementPruefen(hier);
            switch (info.art) {
                case ElementArt::fehlt: return scheitern(hier, kNichtVorhanden);
                case ElementArt::anderer: return scheitern(hier, kAndererAnalysepunkt);
                case ElementArt::eintrag:
                    fertig = anfuegen(fertig, info.name.empty() ? teile[i] : info.name);
                    break;
                case ElementArt::verknuepfung: {
                    if (++verknuepfungen > kHoechstensVerknuepfungen)
                        return scheitern(pfad, kZuVieleVerknuepfungen);
                    auto ziel = linkZiel(info.ziel, volumen, fertig);
                    if (!ziel) return scheitern(hier, kLinkzielUnaufloesbar);
                    for (std::size_t k = i + 1; k < teile.size(); ++k)
                        *ziel = anfuegen(*ziel, teile[k]);
                    offen = pfad::saeubern(*ziel);
                    neu = true;
                    break;
                }
            }
        }
        if (!neu) return fertig;
    }
}

std::string eigenenPfadBestimmen(WindowsDienste& system) {
    std::string gemeldet = system.eigenerPfad();
    try {
        if (auto aufgeloest = endgueltigerPfad(system, gemeldet)) return std::move(*aufgeloest);
    } catch (const std::bad_alloc&) {
        // Out of memory the walk fails like any other failed walk.
    }
    return gemeldet;
}

}  // namespace quendrel
