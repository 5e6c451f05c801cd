// The stamped file as a plan, and what is computed over it.
#include "plan.h"

#include <algorithm>

#include "bytes.h"

namespace quendrel::stempel {

void Plan::bereich(std::uint64_t stelle, std::uint64_t laenge) {
    if (laenge > 0) stuecke_.push_back(Stueck{true, stelle, laenge, {}});
}

void Plan::bytes(Bytes eigene) {
    const std::uint64_t laenge = eigene.size();
    if (laenge > 0) stuecke_.push_back(Stueck{false, 0, laenge, std::move(eigene)});
}

void Plan::mitFeldern(std::uint64_t laenge,
                      std::vector<std::pair<std::uint64_t, std::uint32_t>> felder) {
    std::sort(felder.begin(), felder.end());
    std::uint64_t stelle = 0;
    for (const auto& [feld, wert] : felder) {
        bereich(stelle, feld - stelle);
        bytes(leBytes(wert));
        stelle = feld + 4;
    }
    bereich(stelle, laenge - stelle);
}

void Plan::feldSetzen(std::uint64_t stelle, std::uint32_t wert) {
    std::uint64_t ziel = 0;
    for (auto& stueck : stuecke_) {
        if (!stueck.ausQuelle && ziel == stelle && stueck.laenge == 4) {
            stueck.eigene = leBytes(wert);
            return;
        }
        ziel += stueck.laenge;
    }
}

std::uint64_t Plan::groesse() const {
    std::uint64_t summe = 0;
    for (const auto& stueck : stuecke_) summe += stueck.laenge;
    return summe;
}

Ergebnis<void> planDurchlaufen(const Plan& plan, const Quelle& quelle,
                               const std::function<Ergebnis<void>(std::string_view)>& senke) {
    for (const auto& stueck : plan.stuecke()) {
        if (!stueck.ausQuelle) {
            if (auto ok = senke(stueck.eigene); !ok) return ok;
            continue;
        }
        for (std::uint64_t k = 0; k < stueck.laenge; k += kStueckGroesse) {
            auto teil = quelle.lesen(stueck.stelle + k,
                                     std::min<std::uint64_t>(kStueckGroesse, stueck.laenge - k));
            if (!teil) return teil.fehlerWert();
            if (auto ok = senke(*teil); !ok) return ok;
        }
    }
    return {};
}

void Pruefsumme::hinzu(std::string_view bytes) {
    // Added without folding: the carries folded in at the end give the same sum, as in every
    // ones'-complement sum.
    std::size_t k = 0;
    if (laenge_ % 2 == 1 && !bytes.empty())
        summe_ += std::uint64_t{static_cast<unsigned char>(bytes[k++])} << 8;
    for (; k + 1 < bytes.size(); k += 2) {
        summe_ += leLesen(bytes, k, 2);
    }
    if (k < bytes.size()) summe_ += static_cast<unsigned char>(bytes[k]);
    laenge_ += bytes.size();
}

std::uint32_t Pruefsumme::wert() const {
    std::uint64_t summe = summe_;
    while (summe >> 16) summe = (summe & 0xFFFF) + (summe >> 16);
    return static_cast<std::uint32_t>(summe + laenge_);
}

}  // namespace quendrel::stempel
