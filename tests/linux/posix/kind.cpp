// The child program of the POSIX layer's tests: tells its parent what it received. The first
// argument chooses what it does; what it reports goes to standard output or, where standard
// output is what is examined, to the file named last.
//   kind echo ARGS...        each argument, each followed by a zero byte
//   kind wer                 its own path, as the layer reports it
//   kind menge N             N bytes "x" to standard output, "fehlerkanal" to standard error
//   kind umgebung NAME       the variable's value, or "(keine)"
//   kind stdio DATEI         for each of 0, 1, 2 a line "N null", "N pipe" or "N anderes"
//   kind sitzung DATEI       "eigen PID" or "geerbt PID": whether it leads a session of its own
//   kind signale DATEI       "SIGPIPE standard" or "SIGPIPE anders", "maske leer" or "maske voll"
//   kind offen DATEI         the targets of its descriptors above 2, one a line
//   kind enkel               starts "kind warte" with its own standard output, prints
//                            "fertig PID" (the grandchild's) and ends at once
//   kind warte               sleeps for ten seconds
//   kind haengt DATEI        starts "kind warte" in its own process group, reports the
//                            grandchild's id and sleeps for ten seconds
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "linux_system.h"

extern char** environ;

namespace {

void ausgeben(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Whole or not at all: written beside, then renamed, so that a parent polling for the file never
// reads half of it.
bool berichten(const std::string& datei, const std::string& text) {
    const std::string neu = datei + ".neu";
    FILE* f = std::fopen(neu.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok && std::rename(neu.c_str(), datei.c_str()) == 0;
}

std::string stdioArt(int fd, const struct stat& null) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return "zu";
    if (S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev) return "null";
    if (S_ISFIFO(info.st_mode)) return "pipe";
    return "anderes";
}

std::string stdio() {
    struct stat null {};
    if (::stat("/dev/null", &null) != 0) return "kein /dev/null";
    std::string bericht;
    for (int fd = 0; fd < 3; ++fd) bericht += std::to_string(fd) + " " + stdioArt(fd, null) + "\n";
    return bericht;
}

std::string sitzung() {
    return std::string(::getsid(0) == ::getpid() ? "eigen " : "geerbt ") +
           std::to_string(::getpid());
}

std::string signale() {
    struct sigaction alt {};
    ::sigaction(SIGPIPE, nullptr, &alt);
    sigset_t maske;
    sigemptyset(&maske);
    ::sigprocmask(SIG_BLOCK, nullptr, &maske);
    return std::string(alt.sa_handler == SIG_DFL ? "SIGPIPE standard" : "SIGPIPE anders") +
           (sigismember(&maske, SIGUSR1) ? ", maske voll" : ", maske leer");
}

std::string offen() {
    std::vector<std::string> ziele;
    DIR* ordner = ::opendir("/proc/self/fd");
    if (!ordner) return "kein /proc/self/fd";
    const int eigener = ::dirfd(ordner);
    while (const dirent* e = ::readdir(ordner)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] == '.' || fd <= 2 || fd == eigener) continue;
        char ziel[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(link.c_str(), ziel, sizeof ziel);
        ziele.push_back(n > 0 ? std::string(ziel, static_cast<std::size_t>(n)) : "?");
    }
    ::closedir(ordner);
    std::string bericht;
    for (const std::string& z : ziele) bericht += z + "\n";
    return bericht;
}

pid_t warteStarten(const char* selbst) {
    char warte[] = "warte";
    char* argv[] = {const_cast<char*>(selbst), warte, nullptr};
    pid_t enkel = -1;
    if (::posix_spawn(&enkel, selbst, nullptr, nullptr, argv, environ) != 0) return -1;
    return enkel;
}

int enkelStarten(const char* selbst) {
    const pid_t enkel = warteStarten(selbst);
    if (enkel < 0) return 1;
    ausgeben("fertig " + std::to_string(enkel));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string modus = argc > 1 ? argv[1] : "";
    const std::string letztes = argc > 2 ? argv[argc - 1] : "";
    if (modus == "echo") {
        for (int i = 2; i < argc; ++i) ausgeben(std::string(argv[i]) + std::string(1, '\0'));
    } else if (modus == "wer") {
        ausgeben(quendrel::LinuxSystem().eigenerPfad());
    } else if (modus == "menge" && argc > 2) {
        ausgeben(std::string(std::strtoul(argv[2], nullptr, 10), 'x'));
        (void)!::write(STDERR_FILENO, "fehlerkanal", 11);
    } else if (modus == "umgebung" && argc > 2) {
        const char* wert = std::getenv(argv[2]);
        ausgeben(wert ? wert : "(keine)");
    } else if (modus == "stdio" && argc > 2) {
        return berichten(letztes, stdio()) ? 0 : 1;
    } else if (modus == "sitzung" && argc > 2) {
        return berichten(letztes, sitzung()) ? 0 : 1;
    } else if (modus == "signale" && argc > 2) {
        return berichten(letztes, signale()) ? 0 : 1;
    } else if (modus == "offen" && argc > 2) {
        return berichten(letztes, offen()) ? 0 : 1;
    } else if (modus == "enkel") {
        return enkelStarten(argv[0]);
    } else if (modus == "status" && argc > 2) {
        ausgeben("vor dem Ende");
        return std::atoi(argv[2]);
    } else if (modus == "signal" && argc > 2) {
        ::raise(std::atoi(argv[2]));
    } else if (modus == "haengt" && argc > 2) {
        const pid_t enkel = warteStarten(argv[0]);
        if (enkel < 0 || !berichten(letztes, std::to_string(enkel))) return 1;
        ::sleep(10);
    } else if (modus == "warte") {
        ::sleep(10);
    } else {
        return 2;
    }
    return 0;
}
