// The run of one case: the program in a job with everything it starts, in an environment and a
// current folder of the case's own, waited for up to a limit while its memory is sampled, its
// message boxes answered by the box watcher. And what a run yields, its record included.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "umgebung.h"

namespace quendrel::e2e {

// One line of the record: a stand-in that was started, or a message box of the launcher.
struct Ereignis {
    enum class Art { start, box, unlesbar };
    Art art = Art::unlesbar;

    // start: what the stand-in saw.
    std::string programm;                // its full path as it ran
    std::string name;                    // its file name, lower-cased: "rundll32.exe"
    std::vector<std::string> argumente;  // argv after argv[0], as the C run-time parsed them
    std::string argv0;
    std::string befehlszeile;      // the raw command line
    unsigned long startFlags = 0;  // STARTUPINFO dwFlags
    unsigned fensterZustand = 0;   // STARTUPINFO wShowWindow
    std::string ordner;            // its current folder
    // LOCALAPPDATA, APPDATA, ProgramFiles, ProgramFiles(x86) and PATH as it saw them.
    std::map<std::string, std::string> umgebung;
    // STARTF_USESHOWWINDOW with SW_HIDE.
    bool versteckt() const;

    // box: what the user saw.
    std::string titel;
    std::string text;
    bool symbol = false;       // a visible icon control holding an icon
    bool infoSymbol = false;   // that icon looks like the system's information icon
    bool warnSymbol = false;   // or like its warning icon
    std::vector<int> knoepfe;  // control ids of the visible buttons

    std::string roh;  // the record's line itself
};

struct Lauf {
    bool beendet = false;  // false: it ran past the time limit and was killed
    unsigned long exitCode = 0;
    // The started program's peak working set in bytes (its own process, not its children);
    // 0 when the system would not tell.
    std::uint64_t spitzeArbeitsspeicher = 0;
    std::vector<Ereignis> ereignisse;  // in the order they happened

    std::vector<Ereignis> starts() const;
    std::vector<Ereignis> starts(std::string_view name) const;  // by file name, any case
    std::vector<Ereignis> boxen() const;
    // For failure messages: the whole record.
    std::string bericht() const;
};

struct Laufangaben {
    std::string programm;
    std::string befehlszeile;                // the whole command line the program receives
    stuetze::Umgebungsaenderungen umgebung;  // against the harness's own environment
    std::string ordner;                      // its current folder
    std::string aufzeichnung;                // the record file, where the box watcher adds each box
    std::chrono::milliseconds grenze;
};

// Runs the program and waits for it and for every process it started; what still runs when the
// limit has passed is killed. The events are left to the reader of the record.
Lauf laufen(const Laufangaben& angaben);

}  // namespace quendrel::e2e
