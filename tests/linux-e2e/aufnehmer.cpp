// A stand-in for the outside programs the Linux launcher starts (xdg-settings, xdg-open, zenity,
// kdialog, gio, update-desktop-database, gtk-update-icon-cache, the browsers). The end-to-end
// harness links it in under their names; the real-Chromium test and the demo use it as
// xdg-settings and as a dialog that is confirmed at once. It needs nothing but the C library.
//
// Each start appends one JSON line to the record file named by QUENDREL_RECORD_FILE: what the
// program received and how it was started (session, standard streams, open files). Each end
// appends a second line {"art":"ende"}, so a reader sees whether its starter waited for it.
//
// Beside itself, for a stand-in at the path NAME:
//   NAME.ausgabe  bytes written to standard output, unchanged (xdg-settings' answer)
//   NAME.status   the exit code, as a decimal number (0 without the file)
//   NAME.halten   while this file exists the stand-in does not end (at most 5 s): a browser
//                 that keeps running
//   NAME.hintergrund  while this file exists a child of the stand-in lives on after it, holding
//                 its standard output (at most 5 s): a tool that leaves a helper behind. The
//                 child records {"art":"hintergrund"} and, when it goes, its own "ende".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

// Control characters escaped; everything else, UTF-8 included, as it is.
std::string jsonText(std::string_view text) {
    std::string aus = "\"";
    for (const char z : text) {
        const auto c = static_cast<unsigned char>(z);
        if (c == '"' || c == '\\') {
            aus += '\\';
            aus += z;
        } else if (c < 0x20 || c == 0x7F) {
            char puffer[8];
            std::snprintf(puffer, sizeof puffer, "\\u%04x", c);
            aus += puffer;
        } else {
            aus += z;
        }
    }
    return aus + "\"";
}

std::string linkZiel(const std::string& pfad) {
    std::string ziel(PATH_MAX, '\0');
    const ssize_t n = readlink(pfad.c_str(), ziel.data(), ziel.size());
    if (n < 0) return {};
    ziel.resize(static_cast<std::size_t>(n));
    return ziel;
}

// The same node as /dev/null; only looked at, never written.
bool istNull(int fd) {
    struct stat a {
    }, b{};
    if (fstat(fd, &a) != 0 || stat("/dev/null", &b) != 0) return false;
    return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev && a.st_ino == b.st_ino &&
           a.st_dev == b.st_dev;
}

// What the process holds open beyond its standard streams, as "N:target": a starter that lets
// its own files leak into a long-lived child shows here.
std::string offeneDateien() {
    std::string aus = "[";
    DIR* ordner = opendir("/proc/self/fd");
    if (!ordner) return "[]";
    const int eigene = dirfd(ordner);
    while (const dirent* e = readdir(ordner)) {
        char* ende = nullptr;
        const long fd = std::strtol(e->d_name, &ende, 10);
        if (*e->d_name == '\0' || *ende != '\0' || fd <= 2 || fd == eigene) continue;
        if (aus.size() > 1) aus += ",";
        aus += jsonText(std::to_string(fd) + ":" +
                        linkZiel("/proc/self/fd/" + std::string(e->d_name)));
    }
    closedir(ordner);
    return aus + "]";
}

// The variables the launcher takes its places and its dialog from, to show what reached the
// child. An undefined variable is left out, so that it differs from an empty one.
std::string umgebungsAuszug() {
    std::string aus = "{";
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "PATH",
                             "DISPLAY", "WAYLAND_DISPLAY", "QUENDREL_CASE"}) {
        const char* wert = std::getenv(name);
        if (!wert) continue;
        if (aus.size() > 1) aus += ",";
        aus += jsonText(name) + ":" + jsonText(wert);
    }
    return aus + "}";
}

std::string startEintrag(int argc, char** argv, const std::string& programm) {
    std::string argumente = "[";
    for (int i = 0; i < argc; ++i) {
        if (i > 0) argumente += ",";
        argumente += jsonText(argv[i]);
    }
    argumente += "]";
    const auto wahr = [](bool b) { return b ? "true" : "false"; };
    return "{\"art\":\"start\",\"pid\":" + std::to_string(getpid()) +
           ",\"programm\":" + jsonText(programm) + ",\"argv\":" + argumente +
           ",\"ordner\":" + jsonText(linkZiel("/proc/self/cwd")) +
           ",\"sitzungsfuehrer\":" + wahr(getsid(0) == getpid()) +
           ",\"stdinNull\":" + wahr(istNull(0)) + ",\"stdoutNull\":" + wahr(istNull(1)) +
           ",\"stderrNull\":" + wahr(istNull(2)) + ",\"offen\":" + offeneDateien() +
           ",\"umgebung\":" + umgebungsAuszug() + "}\n";
}

// One write on an append-only file: lines of stand-ins running side by side never mix. The file
// is the harness's; without it nothing is recorded.
void festhalten(const std::string& zeile) {
    const char* datei = std::getenv("QUENDREL_RECORD_FILE");
    if (!datei || !*datei) return;
    const int fd = open(datei, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    (void)!write(fd, zeile.data(), zeile.size());
    close(fd);
}

bool lesen(const std::string& pfad, std::string& inhalt) {
    const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char puffer[4096];
    ssize_t n;
    while ((n = read(fd, puffer, sizeof puffer)) > 0) inhalt.append(puffer, n);
    close(fd);
    return true;
}

void ausgeben(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(1, bytes.data(), bytes.size());
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void haltenSolange(const std::string& datei) {
    for (int i = 0; i < 500 && access(datei.c_str(), F_OK) == 0; ++i) {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The name it was started under: the link in the harness's folder, not the file behind it.
    const std::string programm = linkZiel("/proc/self/exe");
    festhalten(startEintrag(argc, argv, programm));

    const auto ende = [&] {
        festhalten("{\"art\":\"ende\",\"pid\":" + std::to_string(getpid()) +
                   ",\"programm\":" + jsonText(programm) + "}\n");
    };
    if (const std::string hintergrund = programm + ".hintergrund";
        access(hintergrund.c_str(), F_OK) == 0 && fork() == 0) {
        festhalten("{\"art\":\"hintergrund\",\"pid\":" + std::to_string(getpid()) +
                   ",\"programm\":" + jsonText(programm) + "}\n");
        haltenSolange(hintergrund);
        ende();
        return 0;
    }

    std::string ausgabe, status;
    if (lesen(programm + ".ausgabe", ausgabe)) ausgeben(ausgabe);
    haltenSolange(programm + ".halten");
    ende();
    return lesen(programm + ".status", status) ? std::atoi(status.c_str()) : 0;
}
