// Self-installation.
#include "installation.h"

#include <new>

#include "meldung.h"
#include "pfad.h"
#include "symbol_daten.h"
#include "text.h"
#include "texte.h"

namespace quendrel {
namespace {

struct Orte {
    std::string ordner;
    std::string kopie;
    std::string symbol;
};

// PowerShell's tokenizer ends a single-quoted string at the apostrophe and at the four
// typographic single quotes alike. In UTF-8 those four are E2 80 98 to E2 80 9B; E2 never
// occurs inside another character's encoding, so matching the bytes finds exactly them.
std::size_t anfuehrungsLaenge(std::string_view s, std::size_t i) {
    if (s[i] == '\'') return 1;
    if (i + 2 < s.size() && s[i] == '\xE2' && s[i + 1] == '\x80' && s[i + 2] >= '\x98' &&
        s[i + 2] <= '\x9B') {
        return 3;
    }
    return 0;
}

// clang-format off
std::string verknuepfungsSkript(const Orte& orte) {
    return "$shell = New-Object -ComObject WScript.Shell\n"
           "$ordnerListe = @([Environment]::GetFolderPath('Desktop'), "
           "(Join-Path ([Environment]::GetFolderPath('Programs')) ''))\n"
           "foreach ($ordner in $ordnerListe) {\n"
           "$link = $shell.CreateShortcut((Join-Path $ordner 'Quendrel.lnk'))\n"
           "$link.TargetPath = " + powershellLiteral(orte.kopie) + "\n"
           "$link.IconLocation = " + powershellLiteral(orte.symbol) + "\n"
           "$link.WorkingDirectory = " + powershellLiteral(orte.ordner) + "\n"
           "$link.Description = 'Quendrel'\n"
           "$link.Save()\n"
           "}";
}
// clang-format on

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
bool neuSchreiben(System& system, const std::string& neu, Fuellen& fuellen) {
    auto datei = system.dateiZumSchreiben(neu);
    return datei && fuellen(**datei) && (*datei)->sichern();
}

// The bytes go to a file beside the target first and replace it in one move, so a failed or
// cut-off write never leaves a broken file where the shortcuts point. While the target runs as a
// program the move fails and the old file stays as it was.
template <class Fuellen>
bool sicherErsetzen(System& system, const std::string& ziel, Fuellen fuellen) {
    const std::string neu = neuerName(system, ziel);
    try {
        if (neuSchreiben(system, neu, fuellen) && system.dateiErsetzen(neu, ziel)) return true;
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

// The own file is opened once and read through that one handle. The buffer comes first, so
// that running out of memory for it leaves nothing behind.
bool kopieAnlegen(System& system, const std::string& eigenerPfad, const std::string& kopie) {
    std::string puffer(kStueck, '\0');
    auto eigeneDatei = system.dateiZumLesen(eigenerPfad);
    if (!eigeneDatei) return false;
    return sicherErsetzen(system, kopie,
                          [&](SchreibDatei& neu) { return kopieren(**eigeneDatei, neu, puffer); });
}

bool symbolAnlegen(System& system, const std::string& symbol) {
    return sicherErsetzen(
        system, symbol, [](SchreibDatei& neu) { return neu.schreiben(eingebautesSymbol()).ok(); });
}

void verknuepfungenAnlegen(System& system, const Orte& orte) {
    // Whether the shortcuts came about changes nothing that follows.
    (void)system.starten(versteckt(Start{
        .programm = "powershell",
        .argumente = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                      verknuepfungsSkript(orte)},
        .warten = Warten::bisEnde,
    }));
}

}  // namespace

std::string powershellLiteral(std::string_view wert) {
    std::string r = "'";
    for (std::size_t i = 0; i < wert.size();) {
        const std::size_t n = anfuehrungsLaenge(wert, i);
        if (n == 0) {
            r += wert[i++];
            continue;
        }
        r.append(wert.substr(i, n)).append(wert.substr(i, n));
        i += n;
    }
    return r + "'";
}

void installieren(System& system, const std::string& eigenerPfad) {
    const std::string lokal = system.umgebungsVariable("LOCALAPPDATA").value_or("");
    if (lokal.empty()) return;

    Orte orte;
    orte.ordner = pfad::verbinden({lokal, "Quendrel"});
    orte.kopie = pfad::verbinden({orte.ordner, "Quendrel.exe"});
    orte.symbol = pfad::verbinden({orte.ordner, "icon.ico"});
    if (text::gleichOhneGross(pfad::saeubern(eigenerPfad), pfad::saeubern(orte.kopie))) return;

    // A folder that cannot be made shows as the failed write below.
    (void)system.ordnerAnlegen(orte.ordner);
    if (!kopieAnlegen(system, eigenerPfad, orte.kopie)) return;
    // Without the icon the shortcuts still work; they just show a generic one.
    (void)symbolAnlegen(system, orte.symbol);

    verknuepfungenAnlegen(system, orte);
    meldung(system, kEingerichtet);
}

}  // namespace quendrel
