// Fuzzes the stamping tool's reading of launcher images: any bytes as a launcher, through the
// image checks (Windows, signed Windows, Linux), the search for its service keys, the stamp plan
// and the `--show` reader.
//
// Input: one byte that picks the record to stamp and the one to stamp over it, then the file.
// The seeds are small images of each kind, stamped and not, and one whose last section ends in a
// block-shaped line; keyed ones hold the seeds' key (signatur_orakel.h) in a table in their code,
// and its signatures in their blocks. Whatever keys a launcher holds, every block the tool writes
// into it, and every one --show says verifies, verifies under one of them by libcrypto's own check.
// The same bytes are an address and a host to the tool's address rules as well; no refusal, of an
// address or of a launcher, holds a control or format character as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ansicht.h"
#include "bild.h"
#include "dienst.h"
#include "plan.h"
#include "signatur.h"
#include "signatur_orakel.h"
#include "stempel.h"
#include "text.h"
#include "url.h"
#include "ziel.h"

namespace {

using namespace quendrel;
using namespace quendrel::stempel;

[[noreturn]] void fehler(const char* was) {
    std::fprintf(stderr, "fuzz-stempel: %s\n", was);
    std::abort();
}

void pruefe(bool bedingung, const char* was) {
    if (!bedingung) fehler(was);
}

// Records the tool accepts, so that every stamp it plans must read back without complaint; all
// but the last signed with the seeds' key.
const Ziel kZiele[] = {
    {"https://chat.example.org", "",
     "18stkx6kwO6p+AuzovqGiePUeNA7bfgJIeoYvJuwHWBi7dtTkJ8j0z8mrvxIrh/sXe83+evFLfM/M5cw8I+Ebw=="},
    {"https://chat.example.org", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=",
     "enbrb+/ufmtaaWAANb3hBhCcY9TZK3wu92REpWAjCcareHaAdmk+os7qFiHMIZi0Ea7ynJV8Vbgk0jWI+6R2xQ=="},
    {"http://10.0.0.1:8080/raum", "",
     "rZfL7+vOBatC4H6AnaJREFQbMJbknAnytEj6TaUtysTd19XsO3WgXRvCpYyPgr1h9YfsdEyoAgNvswCfsieOUw=="},
    {"https://[2001:db8::1]:8443/a%20b/\xE2\x80\xAEgpj.exe",
     "2jmj7l5rSw0yVb/vlWAYkK/YBwkAAAAAAAAAAAAAAAA=",
     "L4WtxUPwRfiQdnr17MDNmZJIjGJi6/7jmMiFjQ5H4kKVyil90humK1KIYO2P3kIZ/6GDS1TTxY9exyUSg5xiUA=="},
    {"https://m\xC3\xBCnchen.example/" + std::string(1500, '"'), ""},
};
constexpr std::size_t kAnzahl = sizeof kZiele / sizeof kZiele[0];

// Nothing that steers a terminal: no control character but the line feed, no format character,
// only valid UTF-8.
bool terminalSicher(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto zeichen = text::zeichenLesen(text, i);
        if (!zeichen.gueltig) return false;
        const char32_t c = zeichen.wert;
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) || formatZeichen(c)) return false;
        i += zeichen.laenge;
    }
    return true;
}

// A refusal that reaches the operator's terminal; nothing when the check passed.
void ablehnungPruefen(const Ergebnis<void>& ergebnis, const char* was) {
    if (!ergebnis) pruefe(terminalSicher(ergebnis.fehler()), was);
}

// The address rules on the input as a URL, as the part of one after "://", and as a host.
void adressePruefen(std::string_view text) {
    const std::string stueck(text.substr(0, 512));
    ablehnungPruefen(urlPruefen(text, false), "eine Ablehnung der URL steuert das Terminal");
    ablehnungPruefen(urlPruefen("https://" + stueck, true),
                     "eine Ablehnung der URL steuert das Terminal");
    ablehnungPruefen(hostPruefen(stueck), "eine Ablehnung des Hosts steuert das Terminal");
}

bool gleich(const Ziel& a, const Ziel& b) {
    return a.URL == b.URL && a.Pin == b.Pin && a.Sig == b.Sig;
}

// Whether a launcher with these keys takes the record, by libcrypto's check: one without keys
// takes every record.
bool genommen(const std::vector<Dienstschluessel>& schluessel, const Ziel& ziel) {
    if (schluessel.empty()) return true;
    for (const auto& platz : schluessel) {
        if (orakel::bestaetigt(platz.punkt, ziel.URL, ziel.Pin, ziel.Sig)) return true;
    }
    return false;
}

// What --show says of the keys and the signature agrees with libcrypto's check.
void signaturBefundPruefen(const Sicht& sicht) {
    const auto befund = signaturBefund(sicht.schluessel, sicht.ziel);
    if (!sicht.ziel) return;
    const Ziel& ziel = *sicht.ziel;
    const Dienstschluessel* pruefer = pruefenderSchluessel(sicht.schluessel, ziel);
    pruefe(befund.abgelehnt == !genommen(sicht.schluessel, ziel),
           "--show sagt anderes ueber die Signatur als libcrypto");
    pruefe(!pruefer || orakel::bestaetigt(pruefer->punkt, ziel.URL, ziel.Pin, ziel.Sig),
           "--show nennt einen Schluessel, unter dem die Signatur nicht gilt");
    for (const auto& zeile : befund.zeilen)
        pruefe(terminalSicher(zeile), "--show gibt Steuer- oder Formatzeichen aus");
}

// What `--show` prints for these bytes, checked on the way.
void zeigenPruefen(const Quelle& datei) {
    const auto sicht = launcherSicht(datei, true);
    pruefe(sicht.ok(), "launcherSicht scheitert an Bytes im Speicher");
    pruefe(sicht->ziel.has_value() == sicht->warum.empty(), "launcherSicht: Ziel und Grund");
    signaturBefundPruefen(*sicht);
    std::string text = sicht->warum;
    if (sicht->ziel) {
        text =
            "url: " + lesbarerText(sicht->ziel->URL) + "\npin: " + lesbarerText(sicht->ziel->Pin);
        if (!sicht->ziel->Sig.empty()) text += "\nsig: " + lesbarerText(sicht->ziel->Sig);
        for (const auto& zeile : befunde(*sicht->ziel)) text += "\n" + zeile;
        // What it reads is what the launcher's reader reads from the file's end.
        const std::uint64_t fenster = std::min<std::uint64_t>(datei.groesse(), kEndeFenster);
        const auto gelesen = endBlockLesen(*datei.lesen(datei.groesse() - fenster, fenster));
        pruefe(gelesen && gleich(*gelesen, *sicht->ziel), "--show liest anders als der Launcher");
    }
    pruefe(terminalSicher(text), "--show gibt Steuer- oder Formatzeichen aus");
}

// `launcher` stamped with `ziel`, checked as the tool checks what it writes; nothing when the
// tool refuses the launcher.
std::optional<Bytes> gestempelt(std::string_view launcher, const Ziel& ziel) {
    const TextQuelle quelle(launcher);
    const auto kopf = launcherbildPruefen(quelle);
    if (!kopf) {
        pruefe(terminalSicher(kopf.fehler()), "eine Ablehnung des Launchers steuert das Terminal");
        return std::nullopt;
    }
    pruefe(kopf->bildEnde <= launcher.size(), "das Bild endet hinter der Datei");
    const auto schluessel = dienstschluesselLesen(quelle, *kopf);
    if (!schluessel) {
        pruefe(terminalSicher(schluessel.fehler()),
               "eine Ablehnung der Schluesseltabelle steuert das Terminal");
    }
    const auto plan = stempelPlan(quelle, *kopf, ziel);
    if (!plan) {
        pruefe(terminalSicher(plan.fehler()), "eine Ablehnung des Plans steuert das Terminal");
        return std::nullopt;
    }
    // Never a block that this launcher would pass over for its signature.
    pruefe(schluessel.ok(), "ein Plan trotz beschaedigter Schluesseltabelle");
    pruefe(genommen(*schluessel, ziel), "ein Block, den kein Schluessel des Launchers bestaetigt");
    // The bytes as the tool hands them to the file it writes.
    Bytes geschrieben;
    const auto ok = planDurchlaufen(*plan, quelle, [&](std::string_view teil) -> Ergebnis<void> {
        geschrieben.append(teil);
        return {};
    });
    pruefe(ok.ok() && geschrieben.size() == plan->groesse(), "anderes geschrieben als geplant");

    // The planned copy read in place, as the check before writing reads it, is the copy.
    const PlanQuelle geplant(*plan, quelle);
    // (A signed image's end is its table's, which a shorter block makes shorter.)
    const std::uint64_t bildEnde = std::min<std::uint64_t>(kopf->bildEnde, geschrieben.size());
    for (const std::uint64_t stelle : {std::uint64_t{0}, bildEnde, geschrieben.size() / 3}) {
        const std::size_t laenge = std::min<std::size_t>(geschrieben.size() - stelle, 300);
        pruefe(*geplant.lesen(stelle, laenge) == geschrieben.substr(stelle, laenge),
               "PlanQuelle liest anderes als geschrieben");
    }

    // A complete launcher, and --show reads back exactly what was stamped, without complaint.
    const TextQuelle kopie(geschrieben);
    pruefe(launcherbildPruefen(kopie).ok(), "die geplante Kopie besteht die Bildpruefung nicht");
    const auto sicht = launcherSicht(kopie);
    pruefe(sicht.ok() && sicht->ziel && gleich(*sicht->ziel, ziel),
           "--show liest nicht, was gestempelt wurde");
    pruefe(befunde(*sicht->ziel).empty(), "--show beanstandet, was das Werkzeug schrieb");

    // Appending keeps the image itself, whatever its last bytes look like.
    if (kopf->art == Bildart::elf || kopf->tabellenGroesse == 0 || kopf->tabelle == 0) {
        pruefe(geschrieben.substr(0, kopf->bildEnde) == launcher.substr(0, kopf->bildEnde),
               "Stempeln aendert das Bild selbst");
        pruefe(geschrieben.ends_with(*endBlock(ziel)), "der Block steht nicht am Ende");
    }
    return geschrieben;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0) return 0;
    const Ziel& ziel = kZiele[daten[0] % kAnzahl];
    const Ziel& anderes = kZiele[(daten[0] / kAnzahl) % kAnzahl];
    const std::string datei(reinterpret_cast<const char*>(daten) + 1, groesse - 1);

    adressePruefen(datei);
    zeigenPruefen(TextQuelle(datei));
    const auto erst = gestempelt(datei, ziel);
    if (!erst) return 0;
    zeigenPruefen(TextQuelle(*erst));
    // Stamping again with the same record changes nothing; over another and back, neither.
    const auto nochmal = gestempelt(*erst, ziel);
    pruefe(nochmal && *nochmal == *erst, "erneutes Stempeln aendert die Datei");
    const auto dazwischen = gestempelt(*erst, anderes);
    // A keyed launcher takes the other record only when it is signed for it.
    const TextQuelle kopie(*erst);
    const auto schluessel = dienstschluesselLesen(kopie, *launcherbildPruefen(kopie));
    pruefe(schluessel.ok(), "die gestempelte Kopie hat eine beschaedigte Schluesseltabelle");
    if (!genommen(*schluessel, anderes)) return 0;
    pruefe(dazwischen.has_value(), "eine gestempelte Kopie laesst sich nicht neu stempeln");
    const auto zurueck = gestempelt(*dazwischen, ziel);
    pruefe(zurueck && *zurueck == *erst, "Umstempeln und zurueck gibt eine andere Datei");
    return 0;
}
