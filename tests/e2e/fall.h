// The files of one case: its folder with the stand-ins under the names of the programs they
// stand in for, the launcher as the test lays it down, and the record read back after a run.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lauf.h"
#include "shell_ordner.h"
#include "umgebung.h"

namespace quendrel::e2e {

// The tail block the download service appends: line feed, start marker, JSON, end marker, line
// feed.
std::string endBlock(std::string_view json);

// Where the launcher lies by default: a downloads folder, as after a download.
inline constexpr std::string_view kDownload = "Downloads\\Quendrel.exe";

// The record's lines, as the stand-ins and the box watcher write them: one JSON object each.
std::vector<Ereignis> aufzeichnungLesen(std::string_view inhalt);

// One test case: a fresh folder under the temporary folder, removed again at the end unless the
// environment variable QUENDREL_E2E_KEEP is 1. Inside it:
//   bin\          stand-ins, first on PATH (rundll32.exe, reg.exe from the start)
//   local\        LOCALAPPDATA        roaming\      APPDATA
//   programs\     ProgramFiles and ProgramW6432     programs86\   ProgramFiles(x86)
//   desktop\      the shell's Desktop  startmenu\    the Start menu's Programs folder
//   work\         the current folder of every run
//   record.jsonl  the record (QUENDREL_RECORD_FILE)
// The shell folders are the prefix's, in the registry: a case moves them for its life, so cases
// that run side by side in one prefix would share them (CTest runs these programs one at a time).
class Fall {
public:
    Fall();
    ~Fall();
    Fall(const Fall&) = delete;
    Fall& operator=(const Fall&) = delete;

    const std::string& ordner() const { return ordner_; }
    // The path inside the case's folder; an absolute path is returned unchanged.
    std::string pfad(std::string_view relativ) const;

    // Creates the file with these bytes, and its missing parent folders.
    void schreiben(std::string_view relativ, std::string_view bytes) const;
    std::optional<std::string> lesen(std::string_view relativ) const;
    bool gibtEs(std::string_view relativ) const;
    // All files below the folder, as paths relative to it; empty when it does not exist.
    std::vector<std::string> dateienUnter(std::string_view relativ) const;

    // Copies Quendrel.exe (or the program `bild`) there, with the bytes appended (a tail block,
    // garbage, nothing). Returns the full path.
    std::string launcherAblegen(std::string_view relativ = kDownload, std::string_view anhang = {},
                                const std::string& bild = {});
    // Places the stand-in as `name` ("reg.exe") in bin\, or at that path when `name` holds a
    // backslash ("programs\\Google\\Chrome\\Application\\chrome.exe"). It prints `ausgabe` and
    // exits with `status`; returns the full path.
    std::string standInAblegen(std::string_view name, std::string_view ausgabe = {},
                               int status = 0);

    // The child's environment is the harness's own with these changes; nullopt removes a variable.
    // Names compare without regard to case: a later change replaces an earlier one.
    void umgebungSetzen(const std::string& name, std::optional<std::string> wert);

    // Points the shell's Desktop and Programs folder at these paths (relative: in the case's
    // folder), until the case ends or the next call. The folders are not made.
    void shellOrdnerSetzen(std::string_view desktop, std::string_view programme);

    // Runs a Linux program with these arguments (Unix paths, as the program takes them) and
    // returns what it wrote to its standard output and error; only under Wine.
    std::string linuxAusgabe(const std::string& programm,
                             const std::vector<std::string>& argumente);

    // Runs the last placed launcher and waits for it and for every process it started.
    Lauf launcherStarten(std::chrono::milliseconds grenze = std::chrono::seconds(30));
    // Runs any program the same way; `befehlszeile` is the whole command line it receives.
    Lauf ausfuehren(const std::string& programm, const std::string& befehlszeile,
                    std::chrono::milliseconds grenze = std::chrono::seconds(30));

private:
    std::string ordner_;
    std::string launcher_;
    stuetze::Umgebungsaenderungen umgebung_;
    std::unique_ptr<stuetze::ShellOrdnerUmleitung> desktop_, programme_;
    int linuxLaeufe_ = 0;  // names each output file apart
};

// The files of the build, as Windows paths.
std::string quendrelExe();
std::string aufnehmerExe();

}  // namespace quendrel::e2e
