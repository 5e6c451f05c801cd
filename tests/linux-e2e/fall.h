// End-to-end harness for the Linux launcher: one case runs the real build/linux/quendrel in a
// folder of its own, with recording stand-ins as the only programs on PATH and an environment
// made from nothing but the case's own variables. Every stand-in start and end lands in one
// ordered record; the harness waits for the launcher and then for everything it started.
//
// Typical use:
//   Fall fall;                                    // fresh folder, HOME, XDG_* and PATH inside it
//   fall.launcherAblegen(kDownload, endBlock(R"({"url":"https://a.example"})"));
//   const Lauf lauf = fall.starten();
//   EXPECT_EQ(lauf.starts("xdg-open").size(), 1u);
//
// Relative paths are taken inside the case's folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel::e2e {

// One line of the record: a stand-in that started, a child it left behind, or one that ended.
struct Ereignis {
    enum class Art { start, hintergrund, ende, unlesbar };
    Art art = Art::unlesbar;
    long pid = 0;
    std::string programm;  // the stand-in's path as it ran
    std::string name;      // its file name: "xdg-open"
    std::string argv0;
    std::vector<std::string> argumente;  // argv after argv[0]
    // start only:
    std::string ordner;  // its current folder
    bool sitzungsfuehrer = false;
    bool stdinNull = false, stdoutNull = false, stderrNull = false;
    std::vector<std::string> offen;  // open files beyond the standard streams, "N:target"
    // HOME, XDG_*, PATH, DISPLAY, WAYLAND_DISPLAY as it saw them; undefined ones left out.
    std::map<std::string, std::string> umgebung;

    std::string roh;  // the record's line itself
    // In a session of its own with every standard stream on /dev/null: detached.
    bool abgeloest() const;
};

struct Lauf {
    bool beendet = false;              // false: it ran past the time limit and was killed
    int exitCode = -1;                 // -1 when it ended by a signal
    std::string ausgabe;               // what it wrote to standard output
    std::string fehler;                // and to standard error
    std::vector<Ereignis> ereignisse;  // in the order they happened, the late ones included
    // How many of them were in the record when the launcher itself had ended.
    std::size_t beimEnde = 0;

    std::vector<Ereignis> starts() const;
    std::vector<Ereignis> starts(std::string_view name) const;
    // The children stand-ins left behind.
    std::vector<Ereignis> hintergrund() const;
    // Whether that process's end was recorded before the launcher's own end.
    bool endeVorLauncher(long pid) const;
    bool endeVorLauncher(const Ereignis& start) const { return endeVorLauncher(start.pid); }
    // For failure messages: the exit, the streams and the whole record.
    std::string bericht() const;
};

// The tail block the download service appends: line feed, start marker, JSON, end marker, line
// feed.
std::string endBlock(std::string_view json);

// A path as one word of a desktop entry's Exec value, as the file holds it: plain when it needs
// no quoting, else in double quotes with '"', '`', '$' and '\' escaped, then '%' doubled and every
// backslash doubled once more for the string value. The case folder itself may lie below a path
// with spaces.
std::string execWort(std::string_view pfad);

// Where the launcher lies by default: the downloads folder, as after a download.
inline constexpr std::string_view kDownload = "home/Downloads/quendrel";

// A program's exit code and standard output.
struct Ausgang {
    int status = -1;
    std::string ausgabe;
};

// One test case: a fresh folder below the build folder, removed at the end unless
// QUENDREL_E2E_KEEP is 1. Inside it:
//   bin/          the stand-ins, the only entry of PATH (xdg-settings, xdg-open, gio,
//                 update-desktop-database, gtk-update-icon-cache from the start)
//   home/         HOME               data/    XDG_DATA_HOME
//   config/       XDG_CONFIG_HOME    share/   XDG_DATA_DIRS   etc/   XDG_CONFIG_DIRS
//   work/         the current folder of every run
//   record.jsonl  the record (QUENDREL_RECORD_FILE)
// DISPLAY and WAYLAND_DISPLAY are not set. The harness is the subreaper of everything the launcher
// starts, so a run ends only once the last of them has ended.
class Fall {
public:
    Fall();
    ~Fall();
    Fall(const Fall&) = delete;
    Fall& operator=(const Fall&) = delete;

    const std::string& ordner() const { return ordner_; }
    // The path inside the case's folder; an absolute path is returned unchanged.
    std::string pfad(std::string_view relativ) const;

    // Creates the file with these bytes and mode, and its missing parent folders.
    void schreiben(std::string_view relativ, std::string_view bytes, mode_t modus = 0644) const;
    void ordnerAnlegen(std::string_view relativ) const;
    std::optional<std::string> lesen(std::string_view relativ) const;
    bool gibtEs(std::string_view relativ) const;
    // The permission bits, or -1 when there is no such file.
    int modus(std::string_view relativ) const;
    // All files and links below the folder (not the folders themselves), relative to it, sorted;
    // empty when it does not exist.
    std::vector<std::string> dateienUnter(std::string_view relativ) const;

    // Copies build/linux/quendrel there (mode 0755), with the bytes appended. Returns its path.
    std::string launcherAblegen(std::string_view relativ = kDownload, std::string_view anhang = {});
    // A copy stamped by the real quendrel-stamp with this address and pin ("" for none).
    std::string launcherStempeln(std::string_view relativ, const std::string& url,
                                 const std::string& pin);
    // Makes the launcher at this path the one `starten` runs (it may be a link).
    void launcherWaehlen(std::string_view relativ);

    // Places the stand-in as `name` in bin/, or at that path when `name` holds a slash. It
    // prints `ausgabe` and exits with `status`. Returns its path. It is a hard link to the built
    // stand-in where the file system allows; `eigeneKopie` for one the launcher may overwrite.
    std::string standIn(std::string_view name, std::string_view ausgabe = {}, int status = 0,
                        bool eigeneKopie = false);
    // Keeps the stand-in running until the launcher has ended: a browser that stays open.
    void halten(const std::string& standInPfad);
    // Has the stand-in leave a child behind that holds its standard output until the launcher
    // has ended.
    void hintergrundLassen(const std::string& standInPfad);

    // The launcher's environment is the case's own with these changes; nullopt removes one.
    void umgebungSetzen(const std::string& name, std::optional<std::string> wert);
    // The file-mode mask the launcher starts with (022 unless set).
    void umaskSetzen(mode_t maske) { umask_ = maske; }
    // Runs `tun` once the kernel has loaded the launcher's program and before it runs a single
    // instruction of it: what `tun` does to the file happens as if while the launcher starts.
    void nachDemLaden(std::function<void()> tun) { nachDemLaden_ = std::move(tun); }

    // Runs the chosen launcher in work/, stdin from a file, stdout and stderr into files.
    Lauf starten(std::chrono::milliseconds grenze = std::chrono::seconds(20));

private:
    std::string ordner_;
    std::string launcher_;
    std::map<std::string, std::optional<std::string>> umgebung_;
    std::vector<std::string> gehalten_;
    mode_t umask_ = 022;
    std::function<void()> nachDemLaden_;
};

// Runs a program of the host (not through the case's PATH) with the harness's environment and
// collects its exit code and standard output; its standard error goes with the output.
Ausgang ausfuehren(const std::vector<std::string>& argv);

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> dateiInhalt(const std::string& pfad);

// The build's files.
std::string launcherProgramm();
std::string stempelProgramm();
std::string quelle(std::string_view relativ);  // a file of the source tree

}  // namespace quendrel::e2e
