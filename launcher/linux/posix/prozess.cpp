// The system layer on POSIX: starting child programs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "deskriptor.h"
#include "linux_pfad.h"
#include "linux_system.h"
#include "suchpfad.h"
#include "systemtext.h"
#include "texte.h"

extern char** environ;

namespace quendrel {

using posix::Deskriptor;

namespace {

// The attributes and file actions of one start, released with it.
class Vorbereitung {
public:
    Vorbereitung() {
        attrOk_ = ::posix_spawnattr_init(&attr_) == 0;
        aktionenOk_ = ::posix_spawn_file_actions_init(&aktionen_) == 0;
    }
    Vorbereitung(const Vorbereitung&) = delete;
    Vorbereitung& operator=(const Vorbereitung&) = delete;
    ~Vorbereitung() {
        if (aktionenOk_) ::posix_spawn_file_actions_destroy(&aktionen_);
        if (attrOk_) ::posix_spawnattr_destroy(&attr_);
    }

    // 0 or the error number. The child starts with no signal blocked and every signal at its
    // default action: what the launcher ignores (SIGPIPE) must not be ignored by a browser.
    // `eigeneSitzung`: in a session of its own, so that it outlives the launcher and whatever
    // terminal or session the launcher was started from. `eigeneGruppe`: in a process group of
    // its own, so that the child and whatever it started can be killed together.
    int einrichten(bool eigeneSitzung, bool eigeneGruppe, int ausgabe) {
        if (!attrOk_ || !aktionenOk_) return ENOMEM;
        sigset_t keine, alle;
        sigemptyset(&keine);
        sigfillset(&alle);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (eigeneSitzung) flags |= POSIX_SPAWN_SETSID;
        if (eigeneGruppe) flags |= POSIX_SPAWN_SETPGROUP;  // the group's id is the child's
        if (int e = ::posix_spawnattr_setsigmask(&attr_, &keine)) return e;
        if (int e = ::posix_spawnattr_setsigdefault(&attr_, &alle)) return e;
        if (int e = ::posix_spawnattr_setflags(&attr_, flags)) return e;
        // The pipe first: if it sits on 0 or 2 (the launcher started with those closed), the
        // null device opened there afterwards must not replace it before it has been copied.
        if (ausgabe >= 0) {
            if (int e = ::posix_spawn_file_actions_adddup2(&aktionen_, ausgabe, STDOUT_FILENO))
                return e;
        } else if (int e = nullGeraet(STDOUT_FILENO, O_WRONLY)) {
            return e;
        }
        if (int e = nullGeraet(STDIN_FILENO, O_RDONLY)) return e;
        return nullGeraet(STDERR_FILENO, O_WRONLY);
    }

    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* aktionen() const { return &aktionen_; }

private:
    int nullGeraet(int fd, int art) {
        return ::posix_spawn_file_actions_addopen(&aktionen_, fd, "/dev/null", art, 0);
    }

    posix_spawnattr_t attr_{};
    posix_spawn_file_actions_t aktionen_{};
    bool attrOk_ = false;
    bool aktionenOk_ = false;
};

// The child's wait status once it has ended.
int warten(pid_t kind) {
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether the child has ended, and is reaped if so; its wait status then in `status`.
bool beendet(pid_t kind, int& status) {
    pid_t r;
    do r = ::waitpid(kind, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r != 0;
}

bool abgeholt(pid_t kind) {
    int status = 0;
    return beendet(kind, status);
}

// A child waited for has done its work only when it ended by itself with status 0: a dialog that
// found no display, or a settings query that knows no answer, ends otherwise.
Ergebnis<Bytes> ergebnis(const std::string& programm, int status, Bytes ausgabe) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ausgabe;
    if (WIFSIGNALED(status)) return Fehler{genannt(programm, durchSignalBeendet(WTERMSIG(status)))};
    return Fehler{genannt(programm, mitStatusBeendet(WEXITSTATUS(status)))};
}

// Takes what the pipe holds right now, waiting at most `ms` for the first of it; false once no
// writer is left or reading fails.
bool verfuegbaresLesen(int pipe, Bytes& ausgabe, int ms) {
    for (;;) {
        pollfd bereit{pipe, POLLIN, 0};
        const int r = ::poll(&bereit, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        char stueck[64 * 1024];
        const ssize_t n = ::read(pipe, stueck, sizeof stueck);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ausgabe.append(stueck, static_cast<std::size_t>(n));
        ms = 0;
    }
}

using Frist = std::optional<std::chrono::milliseconds>;

// Waits for the child's end, reading its output meanwhile where there is a pipe (`pipe` >= 0),
// so that a full pipe never stalls it. The end of the output is the end of the child, not the end
// of the pipe: a program the child started in the background may hold the write end open long
// after the child is gone. What the child wrote before it ended is in the pipe by then, and
// taken. Past the time limit the child's process group is killed before the child is reaped, so
// that its id cannot have gone to another process meanwhile.
Ergebnis<Bytes> abwarten(const std::string& programm, pid_t kind, int pipe, Frist frist) {
    using Uhr = std::chrono::steady_clock;
    const std::optional<Uhr::time_point> ende =
        frist ? std::optional(Uhr::now() + *frist) : std::nullopt;
    Bytes ausgabe;
    int status = 0;
    for (;;) {
        if (pipe < 0 && !ende) return ergebnis(programm, warten(kind), std::move(ausgabe));
        if (pipe < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (!verfuegbaresLesen(pipe, ausgabe, 5)) {
            pipe = -1;  // no writer left: only the child's end is still to come
        }
        if (beendet(kind, status)) {
            if (pipe >= 0) verfuegbaresLesen(pipe, ausgabe, 0);
            return ergebnis(programm, status, std::move(ausgabe));
        }
        if (ende && Uhr::now() >= *ende) {
            ::kill(-kind, SIGKILL);
            (void)warten(kind);
            return Fehler{genannt(programm, nachFristAbgebrochen(frist->count()))};
        }
    }
}

// A bare name is looked up on PATH. A path that is not absolute would name a file from the
// current folder, which is never searched: a desktop entry's "sub/chrome" must not start a
// program that lies beside the download.
Ergebnis<std::string> programmDatei(LinuxSystem& system, const std::string& programm) {
    if (programm.find('/') != std::string::npos) {
        if (!linux_pfad::istAbsolut(programm)) return Fehler{genannt(programm, kNurRelativ)};
        return programm;
    }
    std::string gefunden = programmSuchen(system, programm);
    if (gefunden.empty()) return Fehler{genannt(programm, kNichtGefunden)};
    return gefunden;
}

}  // namespace

Ergebnis<Bytes> LinuxSystem::starten(const Start& start) { return startenMitFrist(start, {}); }

Ergebnis<Bytes> LinuxSystem::befristetStarten(const Start& start, std::chrono::milliseconds frist) {
    return startenMitFrist(start, frist);
}

// A limit means nothing for a child not waited for.
Ergebnis<Bytes> LinuxSystem::startenMitFrist(const Start& start, Frist frist) {
    if (start.warten == Warten::nicht) frist.reset();
    beendeteAbholen();
    // The child would see only the text before a zero: a different program or argument.
    auto hatNull = [](const std::string& t) { return t.find('\0') != std::string::npos; };
    if (hatNull(start.programm) ||
        std::any_of(start.argumente.begin(), start.argumente.end(), hatNull))
        return Fehler{genannt(start.programm, kNullzeichen)};
    auto gefunden = programmDatei(*this, start.programm);
    if (!gefunden) return gefunden.fehlerWert();
    const std::string& datei = *gefunden;

    const bool mitAusgabe = start.warten == Warten::mitAusgabe;
    Deskriptor leseEnde, schreibEnde;
    if (mitAusgabe) {
        int enden[2];
        if (::pipe2(enden, O_CLOEXEC) != 0) return posix::systemFehler(datei, errno);
        leseEnde = Deskriptor(enden[0]);
        schreibEnde = Deskriptor(enden[1]);
    }
    Vorbereitung vorbereitung;
    if (int e = vorbereitung.einrichten(start.warten == Warten::nicht, frist.has_value(),
                                        mitAusgabe ? schreibEnde.get() : -1))
        return posix::systemFehler(datei, e);

    std::vector<char*> argv;
    argv.reserve(start.argumente.size() + 2);
    argv.push_back(const_cast<char*>(start.programm.c_str()));
    for (const std::string& argument : start.argumente)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t kind = -1;
    // Never posix_spawnp: the lookup above is the only one, and it never searches the current
    // folder.
    if (int e = ::posix_spawn(&kind, datei.c_str(), vorbereitung.aktionen(), vorbereitung.attr(),
                              argv.data(), environ))
        return posix::systemFehler(datei, e);
    // Only the child may hold the write end now, so that reading ends when the child is done.
    schreibEnde.zuruecksetzen();

    if (start.warten == Warten::nicht) {
        losgelassen_.push_back(kind);
        return Bytes();
    }
    return abwarten(start.programm, kind, leseEnde.get(), frist);
}

void LinuxSystem::beendeteAbholen() {
    // Ended and reaped now, or no child of ours any more: either way nothing left to collect.
    std::erase_if(losgelassen_, abgeholt);
}

}  // namespace quendrel
