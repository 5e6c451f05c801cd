// The Chromium-family browser of the Chromium test and the demo: a Windows program named chrome.exe
// that Wine runs, which starts the host's Linux Chromium with the arguments it was given. Wine
// starts a Linux program by its Z: path; only what the Linux side cannot read is changed on the way:
//   - "--user-data-dir=" carries a Windows path; the Linux browser needs the Unix path of it.
//   - switches that keep the browser from reaching out to services a closed network lacks.
// Nothing that weakens certificate checking or the sandbox is added: the page must load through
// the launcher's own pin switch alone, or not at all, and the script runs all of this as a user
// who is not root, for whom Chromium keeps its sandbox.
//
// Environment:
//   QUENDREL_CHROMIUM     Windows path of the Linux browser (default Z:\usr\bin\chromium)
//   QUENDREL_RECORD_FILE  Windows path of a file that gets the browser's command line, or why it
//                         could not start (appended). The browser's own output goes where this
//                         process's Unix output goes: Wine 8 gives a Linux child no other handles.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "befehlszeile.h"
#include "dateien.h"
#include "pfade.h"
#include "prozesse.h"
#include "systemtext.h"
#include "umgebung.h"
#include "win32.h"

namespace {

using quendrel::stuetze::umgebungsWert;
using quendrel::stuetze::unixPfad;

// A GUI program has no console: what it has to say goes to the record file, where the script
// looks.
void festhalten(const std::string& zeile) {
    const auto datei = umgebungsWert("QUENDREL_RECORD_FILE");
    if (!datei || datei->empty()) return;
    // Nowhere else to tell when even this fails.
    (void)quendrel::stuetze::dateiAnhaengen(*datei, "chrome (stand-in): " + zeile + "\n");
}

// The Linux browser's command line from ours, or nothing when a profile path has no Unix path.
std::optional<std::vector<std::string>> browserArgumente(const std::vector<std::string>& eigene) {
    std::vector<std::string> argumente;
    argumente.push_back("--disable-background-networking");
    argumente.push_back("--disable-component-update");
    const std::string profilSchalter = "--user-data-dir=";
    for (std::string argument : eigene) {
        if (argument.rfind(profilSchalter, 0) == 0) {
            const auto pfad = unixPfad(argument.substr(profilSchalter.size()));
            if (!pfad) {
                festhalten("no Unix path for " + argument);
                return std::nullopt;
            }
            argument = profilSchalter + *pfad;
        }
        argumente.push_back(std::move(argument));
    }
    return argumente;
}

int vertreten(const std::vector<std::string>& eigene) {
    const auto gesetzt = umgebungsWert("QUENDREL_CHROMIUM");
    const std::string chromium = gesetzt && !gesetzt->empty()
                                     ? *gesetzt
                                     : quendrel::stuetze::windowsPfad("/usr/bin/chromium");
    const auto argumente = browserArgumente(eigene);
    if (!argumente) return 1;

    // Wine splits a Linux program's command line by the C run-time's rules too, so every
    // argument arrives intact.
    const std::string befehlszeile = quendrel::befehlszeileBauen(chromium, *argumente);
    festhalten("starting " + befehlszeile);
    // The Linux browser lives on by itself; Wine cannot wait for it anyway.
    const auto gestartet =
        quendrel::stuetze::prozessStarten({.programm = chromium, .befehlszeile = befehlszeile});
    if (!gestartet) {
        festhalten("start failed: " + gestartet.fehler());
        return 1;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> eigene;
    for (int i = 1; i < argc; ++i) eigene.push_back(quendrel::win::schmal(argv[i]));
    try {
        return vertreten(eigene);
    } catch (const std::exception& e) {
        festhalten(e.what());
        return 1;
    }
}
