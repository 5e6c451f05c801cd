// The stamped file as a plan: ranges of the launcher and bytes of the tool's own, in order. The
// launcher's bytes are read or copied piece by piece when the plan is carried out, so that the
// memory the tool takes does not grow with the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "bild.h"
#include "ergebnis.h"
#include "system.h"

namespace quendrel::stempel {

// The pieces that reading and copying go by.
inline constexpr std::size_t kStueckGroesse = 1 << 16;

struct Stueck {
    bool ausQuelle = false;    // a range of the launcher, else `eigene`
    std::uint64_t stelle = 0;  // where the range starts in the launcher
    std::uint64_t laenge = 0;
    Bytes eigene;
};

class Plan {
public:
    void bereich(std::uint64_t stelle, std::uint64_t laenge);
    void bytes(Bytes eigene);
    // The launcher's bytes [0, laenge) with the 4-byte little-endian `felder` put in place of
    // what stands there; they lie within that range and do not overlap.
    void mitFeldern(std::uint64_t laenge,
                    std::vector<std::pair<std::uint64_t, std::uint32_t>> felder);
    // Changes the field that mitFeldern put at `stelle`.
    void feldSetzen(std::uint64_t stelle, std::uint32_t wert);

    const std::vector<Stueck>& stuecke() const { return stuecke_; }
    std::uint64_t groesse() const;

private:
    std::vector<Stueck> stuecke_;
};

// Hands the planned bytes to `senke` in order, in pieces of at most kStueckGroesse.
Ergebnis<void> planDurchlaufen(const Plan& plan, const Quelle& quelle,
                               const std::function<Ergebnis<void>(std::string_view)>& senke);

// The image checksum, fed in order: the sum of the file's 16-bit little-endian words, each carry
// folded back in, plus the file's length.
class Pruefsumme {
public:
    void hinzu(std::string_view bytes);
    std::uint32_t wert() const;

private:
    std::uint64_t summe_ = 0;
    std::uint64_t laenge_ = 0;
};

}  // namespace quendrel::stempel
