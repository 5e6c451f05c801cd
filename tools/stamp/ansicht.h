// What `--show` reports about a file, and the same look at a planned copy before it is written:
// the tool's image check, the launcher's own reader, and the tool's own rules for what it writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bild.h"
#include "dienst.h"
#include "ergebnis.h"
#include "plan.h"
#include "ziel.h"

namespace quendrel::stempel {

// The planned bytes as a file to read, without writing them: the launcher's ranges are read from
// `quelle` as they are asked for. Plan and source must outlive it.
class PlanQuelle final : public Quelle {
public:
    PlanQuelle(const Plan& plan, const Quelle& quelle)
        : plan_(plan), quelle_(quelle), groesse_(plan.groesse()) {}
    std::uint64_t groesse() const override { return groesse_; }
    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const override;

private:
    const Plan& plan_;
    const Quelle& quelle_;
    std::uint64_t groesse_;
};

// What the launcher reads from a file, by its own code, once the tool's image check has passed
// it: the record, or the line that says why it finds none; and the service keys it carries.
struct Sicht {
    std::optional<Ziel> ziel;
    std::string warum;      // "no complete launcher: …" or "no usable tail block: …"
    bool launcher = false;  // a complete launcher, whatever its end holds
    std::vector<Dienstschluessel> schluessel = {};  // of a complete launcher, when asked for
};

// The failure is one of reading the file. With `mitSchluesseln` the image is searched for its
// key table as well; a damaged one makes it no complete launcher.
Ergebnis<Sicht> launcherSicht(const Quelle& datei, bool mitSchluesseln = false);

// What is wrong with a record read from a block, one line each: first what the launcher does
// with it, by its own address rule (it passes a block over whose URL is no web address, and
// falls back to server.json), then each of the tool's rules for the URL and the pin that the
// block breaks. Empty for a block the tool could have written.
std::vector<std::string> befunde(const Ziel& ziel);

// What --show says of the launcher's service keys and of the block's signature under them, one
// line each; `abgelehnt` when a launcher with these keys passes the block over for its signature.
struct Signaturbefund {
    std::vector<std::string> zeilen;
    bool abgelehnt = false;
};
Signaturbefund signaturBefund(const std::vector<Dienstschluessel>& schluessel,
                              const std::optional<Ziel>& ziel);

// Refuses a plan whose output is no complete launcher, or from which the launcher would not read
// back `ziel` exactly: checked as `--show` checks a file, before anything is written.
Ergebnis<void> planPruefen(const Plan& plan, const Quelle& quelle, const Ziel& ziel);

}  // namespace quendrel::stempel
