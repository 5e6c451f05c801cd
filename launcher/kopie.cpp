// Files written through a temporary file of their own.
#include "kopie.h"

#include <new>

namespace quendrel {
namespace {

// One read and one write per MiB: few calls, and memory that does not grow with the file.
constexpr std::size_t kStueck = 1 << 20;

// Beside the target, and this run's own: a file or folder that an earlier run left under some
// name, or another download installing at the same moment, never stands in the way.
std::string neuerName(System& system, const std::string& ziel) {
    return ziel + "." + std::to_string(system.prozessKennung()) + ".neu";
}

// The new file is on the disk before it takes the target's place: otherwise a power cut soon
// after the move could leave the target holding zeroes. It is closed when this returns.
template <class Fuellen>
bool neuSchreiben(System& system, const std::string& neu, Rechte rechte, Fuellen& fuellen) {
    auto datei = system.dateiZumSchreiben(neu, rechte);
    return datei && fuellen(**datei) && (*datei)->sichern();
}

// The bytes go to a file beside the target first and replace it in one move, so a failed or
// cut-off write never leaves a broken file where the shortcuts or menu entries point. On Windows
// the move fails while the target runs as a program, and the old file stays as it was.
template <class Fuellen>
bool sicherErsetzen(System& system, const std::string& ziel, Rechte rechte, Fuellen fuellen) {
    const std::string neu = neuerName(system, ziel);
    try {
        if (neuSchreiben(system, neu, rechte, fuellen) && system.dateiErsetzen(neu, ziel))
            return true;
    } catch (const std::bad_alloc&) {
        // Out of memory halfway, the temporary file must go all the same.
    }
    system.dateiLoeschen(neu);
    return false;
}

// Copies the whole file in pieces. The copy counts only when exactly the size seen at the
// opening arrived: a download that another program cuts short or extends meanwhile is no copy,
// and one that keeps growing ends the copying as soon as it passes that size.
bool kopieren(LeseDatei& quelle, SchreibDatei& ziel, std::string& puffer) {
    std::uint64_t kopiert = 0;
    for (;;) {
        auto gelesen = quelle.lesen(puffer.data(), puffer.size());
        if (!gelesen) return false;
        if (*gelesen == 0) return kopiert == quelle.groesse();
        kopiert += *gelesen;
        if (kopiert > quelle.groesse()) return false;
        if (!ziel.schreiben(std::string_view(puffer.data(), *gelesen))) return false;
    }
}

}  // namespace

bool sicherSchreiben(System& system, const std::string& ziel, std::string_view inhalt,
                     Rechte rechte) {
    return sicherErsetzen(system, ziel, rechte,
                          [&](SchreibDatei& neu) { return neu.schreiben(inhalt).ok(); });
}

// The source is opened once and read through that one handle. The buffer comes first, so that
// running out of memory for it leaves nothing behind.
bool sicherKopieren(System& system, const std::string& quelle, const std::string& ziel,
                    Rechte rechte) {
    std::string puffer(kStueck, '\0');
    auto quellDatei = system.dateiZumLesen(quelle);
    if (!quellDatei) return false;
    return sicherErsetzen(system, ziel, rechte,
                          [&](SchreibDatei& neu) { return kopieren(**quellDatei, neu, puffer); });
}

}  // namespace quendrel
