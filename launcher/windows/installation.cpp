// Self-installation.
#include "installation.h"

#include "kopie.h"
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

bool symbolAnlegen(System& system, const std::string& symbol) {
    return sicherSchreiben(system, symbol, eingebautesSymbol(), Rechte::gewoehnlich);
}

void verknuepfungenAnlegen(WindowsDienste& system, const Orte& orte) {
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

void installieren(WindowsDienste& system, const std::string& eigenerPfad,
                  const GeladenesZiel& ziel) {
    const std::string lokal = system.umgebungsVariable("LOCALAPPDATA").value_or("");
    if (lokal.empty()) return;

    Orte orte;
    orte.ordner = pfad::verbinden({lokal, "Quendrel"});
    orte.kopie = pfad::verbinden({orte.ordner, "Quendrel.exe"});
    orte.symbol = pfad::verbinden({orte.ordner, "icon.ico"});
    if (text::gleichOhneGross(pfad::saeubern(eigenerPfad), pfad::saeubern(orte.kopie))) return;

    // A folder that cannot be made shows as the failed write below.
    (void)system.ordnerAnlegen(orte.ordner);
    if (!sicherKopieren(system, eigenerPfad, orte.kopie, Rechte::ausfuehrbar)) return;
    if (!zielMitgeben(system, ziel, pfad::verbinden({orte.ordner, "server.json"}))) return;
    // Without the icon the shortcuts still work; they just show a generic one.
    (void)symbolAnlegen(system, orte.symbol);

    verknuepfungenAnlegen(system, orte);
    meldung(system, kEingerichtet);
}

}  // namespace quendrel
