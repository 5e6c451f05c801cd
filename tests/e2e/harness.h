// End-to-end harness: runs the real Quendrel.exe in a folder of its own, with stand-ins for the
// outside programs on PATH and an environment of the test's own, and records in one ordered log
// every stand-in start and every message box the launcher shows (each box is closed with OK).
//
// Typical use:
//   Fall fall;                                      // fresh folder, stand-ins rundll32/reg/powershell
//   fall.launcherAblegen(kDownload, endBlock(R"({"url":"https://a.example"})"));
//   Lauf lauf = fall.launcherStarten();
//   EXPECT_EQ(lauf.starts("rundll32.exe").size(), 1u);
//
// Texts are UTF-8; paths are Windows paths. Relative paths are taken inside the case's folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel::e2e {

// One line of the log: a stand-in that was started, or a message box of the launcher.
struct Ereignis {
    enum class Art { start, box, unlesbar };
    Art art = Art::unlesbar;

    // start: what the stand-in saw.
    std::string programm;                 // its full path as it ran
    std::string name;                     // its file name, lower-cased: "rundll32.exe"
    std::vector<std::string> argumente;   // argv after argv[0], as the C run-time parsed them
    std::string argv0;
    std::string befehlszeile;             // the raw command line
    unsigned long startFlags = 0;         // STARTUPINFO dwFlags
    unsigned fensterZustand = 0;          // STARTUPINFO wShowWindow
    std::string ordner;                   // its current folder
    // LOCALAPPDATA, APPDATA, ProgramFiles, ProgramFiles(x86) and PATH as it saw them.
    std::map<std::string, std::string> umgebung;
    // STARTF_USESHOWWINDOW with SW_HIDE.
    bool versteckt() const;

    // box: what the user saw.
    std::string titel;
    std::string text;
    bool symbol = false;            // a visible icon control holding an icon
    bool infoSymbol = false;        // that icon looks like the system's information icon
    std::vector<int> knoepfe;       // control ids of the visible buttons

    std::string roh;  // the log line itself
};

struct Lauf {
    bool beendet = false;         // false: it ran past the time limit and was killed
    unsigned long exitCode = 0;
    // The started program's peak working set in bytes (its own process, not its children);
    // 0 when the system would not tell.
    std::uint64_t spitzeArbeitsspeicher = 0;
    std::vector<Ereignis> ereignisse;  // in the order they happened

    std::vector<Ereignis> starts() const;
    std::vector<Ereignis> starts(std::string_view name) const;  // by file name, any case
    std::vector<Ereignis> boxen() const;
    // For failure messages: the whole log.
    std::string bericht() const;
};

// The tail block the download service appends: line feed, start marker, JSON, end marker, line feed.
std::string endBlock(std::string_view json);

// UTF-8 and UTF-16 for the tests' own Win32 calls.
std::wstring breit(std::string_view utf8);
std::string schmal(std::wstring_view utf16);

// Where the launcher lies by default: a downloads folder, as after a download.
inline constexpr std::string_view kDownload = "Downloads\\Quendrel.exe";

// One test case: a fresh folder under the temporary folder, removed again at the end unless the
// environment variable QUENDREL_E2E_BEHALTEN is set. Inside it:
//   bin\          stand-ins, first on PATH (rundll32.exe, reg.exe, powershell.exe from the start)
//   lokal\        LOCALAPPDATA        roaming\      APPDATA
//   programme\    ProgramFiles and ProgramW6432    programme86\  ProgramFiles(x86)
//   arbeit\       the current folder of every run
//   protokoll.jsonl  the log (QUENDREL_PROTOKOLL)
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

    // Copies Quendrel.exe there, with the bytes appended (a tail block, garbage, nothing).
    // Returns the full path.
    std::string launcherAblegen(std::string_view relativ = kDownload,
                                std::string_view anhang = {});
    // Places the stand-in as `name` ("reg.exe") in bin\, or at that path when `name` holds a
    // backslash ("programme\\Google\\Chrome\\Application\\chrome.exe"). It prints `ausgabe` and
    // exits with `status`; returns the full path.
    std::string standInAblegen(std::string_view name, std::string_view ausgabe = {},
                               int status = 0);

    // The child's environment is the harness's own with these changes; nullopt removes a variable.
    void umgebungSetzen(const std::string& name, std::optional<std::string> wert);

    // Runs the last placed launcher and waits for it and for every process it started.
    Lauf launcherStarten(std::chrono::milliseconds grenze = std::chrono::seconds(30));
    // Runs any program the same way; `befehlszeile` is the whole command line it receives.
    Lauf ausfuehren(const std::string& programm, const std::string& befehlszeile,
                    std::chrono::milliseconds grenze = std::chrono::seconds(30));

private:
    std::string ordner_;
    std::string launcher_;
    std::map<std::string, std::optional<std::string>> umgebung_;  // keys upper-cased
    std::map<std::string, std::string> umgebungsNamen_;           // upper-cased -> as given
};

// The files of the build, as Windows paths.
std::string quendrelExe();
std::string aufnehmerExe();

}  // namespace quendrel::e2e
