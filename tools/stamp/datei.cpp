// The tool's files on Linux.
#include "datei.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace quendrel::stempel {

Fehler systemFehler(const std::string& was, int fehler) {
    return Fehler{was + ": " + std::strerror(fehler)};
}

namespace {

// The temporary file that the signal handler removes: OUT's folder and the name in it.
volatile sig_atomic_t gTempOrdner = -1;
char gTempName[64];

constexpr int kEndSignale[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void beiEndSignal(int nummer) {
    const int fehler = errno;
    if (gTempOrdner >= 0) ::unlinkat(gTempOrdner, gTempName, 0);
    ::signal(nummer, SIG_DFL);
    ::raise(nummer);  // delivered on return: the run ends by the signal, as it would have
    errno = fehler;
}

// Holds the end signals back while a temporary name comes or goes, so that the handler never
// sees half of it.
class EndSignaleAufgehalten {
public:
    EndSignaleAufgehalten() {
        sigset_t menge;
        ::sigemptyset(&menge);
        for (int nummer : kEndSignale) ::sigaddset(&menge, nummer);
        ::sigprocmask(SIG_BLOCK, &menge, &vorher_);
    }
    ~EndSignaleAufgehalten() { ::sigprocmask(SIG_SETMASK, &vorher_, nullptr); }
    EndSignaleAufgehalten(const EndSignaleAufgehalten&) = delete;
    EndSignaleAufgehalten& operator=(const EndSignaleAufgehalten&) = delete;

private:
    sigset_t vorher_;
};

void tempMelden(int ordner, const std::string& name) {
    std::snprintf(gTempName, sizeof gTempName, "%s", name.c_str());
    gTempOrdner = ordner;
}

void tempVergessen() { gTempOrdner = -1; }

// ".quendrel-stamp-" and six random letters or digits: short, so that it fits beside any name.
// Nothing, with errno set, when the kernel gives no random bytes.
std::optional<std::string> zufallsName() {
    static constexpr char kZeichen[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char zufall[6];
    ssize_t n;
    while ((n = ::getrandom(zufall, sizeof zufall, 0)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof zufall)) {
        if (n >= 0) errno = EAGAIN;
        return std::nullopt;
    }
    std::string name = ".quendrel-stamp-";
    for (unsigned char byte : zufall) name += kZeichen[byte % (sizeof kZeichen - 1)];
    return name;
}

// Hands `nehmen` fresh short names until it takes one (true) or fails otherwise than on a name
// that is taken (false with EEXIST): 0, else the reason as an errno value.
int unterFreiemNamen(const std::function<bool(const std::string&)>& nehmen) {
    for (int versuch = 0; versuch < 100; ++versuch) {
        const auto name = zufallsName();
        if (!name) return errno;
        if (nehmen(*name)) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The permissions a newly created file gets, as for any other program's output; with the
// execute bits of `ausfuehrbar`, as a copy of a program gets them.
mode_t neueDateiRechte(mode_t ausfuehrbar) {
    const mode_t maske = ::umask(0);
    ::umask(maske);
    return (0666 | (ausfuehrbar & 0111)) & ~maske;
}

// Gives the file `fd` the owner and group of `alt` where this process may (root may; others
// may give a group they belong to, and keep their own user), and returns the mode to set after
// that, since a change of owner clears the set-id bits. A set-user-ID bit whose owner could not
// be kept is dropped, as is a set-group-ID bit whose group could not: the copy must never run as
// a user or group the replaced file did not name.
Ergebnis<mode_t> besitzUebernehmen(int fd, const Besitz& alt) {
    // EPERM is the answer to a process that may not; what it may set, it still sets.
    if (::fchown(fd, alt.eigentuemer, alt.gruppe) != 0) {
        const int nurGruppe = ::fchown(fd, static_cast<uid_t>(-1), alt.gruppe);
        static_cast<void>(nurGruppe);  // whether it worked shows below
    }
    struct stat jetzt {};
    if (::fstat(fd, &jetzt) != 0) return systemFehler("cannot read the temporary file", errno);
    mode_t rechte = alt.rechte;
    if (jetzt.st_uid != alt.eigentuemer) rechte &= ~S_ISUID;
    if (jetzt.st_gid != alt.gruppe) rechte &= ~S_ISGID;
    return rechte;
}

const char* artVon(mode_t modus) {
    if (S_ISDIR(modus)) return "a folder";
    if (S_ISLNK(modus)) return "a symbolic link";
    if (S_ISFIFO(modus)) return "a FIFO";
    if (S_ISSOCK(modus)) return "a socket";
    if (S_ISCHR(modus) || S_ISBLK(modus)) return "a device";
    return "no regular file";
}

// OUT's folder and OUT's name in it.
std::pair<std::string, std::string> ordnerUndName(const std::string& pfad) {
    const auto schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos) return {".", pfad};
    return {schnitt == 0 ? "/" : pfad.substr(0, schnitt), pfad.substr(schnitt + 1)};
}

bool allesSchreiben(int fd, std::string_view bytes, std::uint64_t stelle) {
    while (!bytes.empty()) {
        const ssize_t geschrieben =
            ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(stelle));
        if (geschrieben < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(geschrieben));
        stelle += static_cast<std::uint64_t>(geschrieben);
    }
    return true;
}

// Where the next data of `quelle` at or after `stelle` lies and where it ends, within `ende`:
// the holes of a sparse file are skipped. A file system that cannot tell gives all as data.
Ergebnis<std::pair<std::uint64_t, std::uint64_t>> naechsteDaten(const DateiQuelle& quelle,
                                                                std::uint64_t stelle,
                                                                std::uint64_t ende) {
    const int fd = quelle.fd();
    const off_t daten = ::lseek(fd, static_cast<off_t>(stelle), SEEK_DATA);
    if (daten < 0 && errno == ENXIO) {
        // No data from here on: a hole up to the end, or the end itself, when someone cut the
        // file short meanwhile.
        const auto jetzt = quelle.jetzigeGroesse();
        if (!jetzt) return jetzt.fehlerWert();
        if (*jetzt <= stelle) return quelle.veraendert(*jetzt);
        return std::pair{ende, ende};
    }
    if (daten < 0) return std::pair{stelle, ende};
    const auto anfang = std::min<std::uint64_t>(static_cast<std::uint64_t>(daten), ende);
    const off_t loch = ::lseek(fd, daten, SEEK_HOLE);
    return std::pair{anfang, loch < 0 ? ende
                                      : std::clamp<std::uint64_t>(static_cast<std::uint64_t>(loch),
                                                                  anfang, ende)};
}

}  // namespace

Fd& Fd::operator=(Fd&& anderer) noexcept {
    if (this != &anderer) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(anderer.fd_, -1);
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

Ergebnis<DateiQuelle> DateiQuelle::oeffnen(const std::string& pfad, const std::string& wofuer) {
    const std::string name = wofuer + " " + pfad;
    // Without blocking: opening a FIFO would wait for a writer.
    Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return systemFehler("cannot open " + name, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return systemFehler("cannot read " + name, errno);
    if (!S_ISREG(status.st_mode))
        return Fehler{name + " is " + artVon(status.st_mode) + ", not a regular file"};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return DateiQuelle(std::move(fd), static_cast<std::uint64_t>(status.st_size),
                       status.st_mode & 07777, name);
}

Ergebnis<Bytes> DateiQuelle::lesen(std::uint64_t stelle, std::size_t laenge) const {
    Bytes bytes(laenge, '\0');
    for (std::size_t gelesen = 0; gelesen < laenge;) {
        const ssize_t n = ::pread(fd_.get(), bytes.data() + gelesen, laenge - gelesen,
                                  static_cast<off_t>(stelle + gelesen));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemFehler("cannot read " + name_, errno);
        if (n == 0) return veraendert(stelle + gelesen);
        gelesen += static_cast<std::size_t>(n);
    }
    return bytes;
}

Ergebnis<std::uint64_t> DateiQuelle::jetzigeGroesse() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) return systemFehler("cannot read " + name_, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

Ergebnis<void> DateiQuelle::unveraendert() const {
    const auto jetzt = jetzigeGroesse();
    if (!jetzt) return jetzt.fehlerWert();
    if (*jetzt != groesse_) return veraendert(*jetzt);
    return {};
}

Fehler DateiQuelle::veraendert(std::uint64_t ende) const {
    return Fehler{"cannot read " + name_ + ": it ends at byte " + std::to_string(ende) + ", " +
                  (ende < groesse_ ? "shorter" : "longer") + " than when it was opened"};
}

Ergebnis<std::optional<Besitz>> ausgabePruefen(const std::string& pfad) {
    struct stat status {};
    if (::lstat(pfad.c_str(), &status) != 0) {
        if (pfad.ends_with('/')) return Fehler{"OUT " + pfad + " names a folder, not a file"};
        return std::optional<Besitz>();  // a new file; a folder that is missing shows later
    }
    if (!S_ISREG(status.st_mode)) {
        return Fehler{
            "OUT " + pfad + " is " + artVon(status.st_mode) +
            ", not a regular file; it is left alone (standard output only through \"-\")"};
    }
    return std::optional<Besitz>(Besitz{status.st_uid, status.st_gid, status.st_mode & 07777});
}

Ergebnis<Bytes> kleineDateiLesen(const std::string& pfad, const std::string& wofuer,
                                 std::size_t hoechstens) {
    const std::string name = wofuer + " " + pfad;
    // Looked at before the opening: opening a device may already do something (a tape rewinds,
    // a terminal becomes the controlling one).
    struct stat status {};
    if (::stat(pfad.c_str(), &status) != 0) return systemFehler("cannot open " + name, errno);
    const auto artPruefen = [&](const struct stat& s) -> Ergebnis<void> {
        if (S_ISDIR(s.st_mode) || S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) {
            return Fehler{name + " is " + artVon(s.st_mode) + ", not a regular file or a pipe"};
        }
        if (S_ISREG(s.st_mode) && static_cast<std::uint64_t>(s.st_size) > hoechstens) {
            return Fehler{name + " is larger than " + std::to_string(hoechstens) +
                          " bytes, which no certificate or key is"};
        }
        return {};
    };
    if (auto art = artPruefen(status); !art) return art.fehlerWert();
    Fd fd(::open(pfad.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return systemFehler("cannot open " + name, errno);
    // The name may have come to stand for something else in between.
    if (::fstat(fd.get(), &status) != 0) return systemFehler("cannot read " + name, errno);
    if (auto art = artPruefen(status); !art) return art.fehlerWert();

    // One byte more than allowed tells a pipe that is too long from one that just fits.
    Bytes inhalt(hoechstens + 1, '\0');
    std::size_t gelesen = 0;
    while (gelesen < inhalt.size()) {
        const ssize_t n = ::read(fd.get(), inhalt.data() + gelesen, inhalt.size() - gelesen);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemFehler("cannot read " + name, errno);
        if (n == 0) break;
        gelesen += static_cast<std::size_t>(n);
    }
    if (gelesen > hoechstens) {
        return Fehler{name + " holds more than " + std::to_string(hoechstens) +
                      " bytes, which no certificate or key does"};
    }
    inhalt.resize(gelesen);
    return inhalt;
}

Ergebnis<Ausgabedatei> Ausgabedatei::anlegen(const std::string& pfad, bool namenlos) {
    const auto [ordnerPfad, name] = ordnerUndName(pfad);
    const std::string wofuer = "cannot create a temporary file for " + pfad;
    if (name.empty() || name == "." || name == "..")
        return Fehler{"OUT " + pfad + " names a folder, not a file"};
    Fd ordner(::open(ordnerPfad.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (ordner.get() < 0) return systemFehler(wofuer, errno);

    // Linking an unnamed file into place goes through /proc.
    if (namenlos && ::access("/proc/self/fd", X_OK) == 0) {
        Fd datei(::openat(ordner.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (datei.get() >= 0)
            return Ausgabedatei(pfad, std::move(ordner), name, std::move(datei), "");
    }
    const EndSignaleAufgehalten aufgehalten;
    Fd datei;
    std::string tempName;
    const int fehler = unterFreiemNamen([&](const std::string& kandidat) {
        datei = Fd(::openat(ordner.get(), kandidat.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                            0600));
        tempName = kandidat;
        return datei.get() >= 0;
    });
    if (fehler != 0) return systemFehler(wofuer, fehler);
    tempMelden(ordner.get(), tempName);
    return Ausgabedatei(pfad, std::move(ordner), name, std::move(datei), tempName);
}

Ausgabedatei::Ausgabedatei(Ausgabedatei&& andere) noexcept
    : pfad_(std::move(andere.pfad_)), ordner_(std::move(andere.ordner_)),
      name_(std::move(andere.name_)), datei_(std::move(andere.datei_)),
      tempName_(std::exchange(andere.tempName_, "")) {}

Ausgabedatei::~Ausgabedatei() {
    if (tempName_.empty()) return;
    const EndSignaleAufgehalten aufgehalten;
    ::unlinkat(ordner_.get(), tempName_.c_str(), 0);
    tempVergessen();
}

Fehler Ausgabedatei::schreibFehler(int fehler) const {
    return systemFehler("cannot write " + pfad_, fehler);
}

Ergebnis<void> Ausgabedatei::schreiben(const Plan& plan, const DateiQuelle& quelle) {
    bool kernelKopiert = true;
    std::uint64_t ziel = 0;
    for (const auto& stueck : plan.stuecke()) {
        if (!stueck.ausQuelle) {
            if (!allesSchreiben(datei_.get(), stueck.eigene, ziel)) return schreibFehler(errno);
            ziel += stueck.laenge;
            continue;
        }
        const std::uint64_t ende = stueck.stelle + stueck.laenge;
        for (std::uint64_t stelle = stueck.stelle; stelle < ende;) {
            const auto bereich = naechsteDaten(quelle, stelle, ende);
            if (!bereich) return bereich.fehlerWert();
            const auto [daten, loch] = *bereich;
            std::uint64_t von = daten;
            while (kernelKopiert && von < loch) {
                auto vonStelle = static_cast<off_t>(von);
                auto nachStelle = static_cast<off_t>(ziel + (von - stueck.stelle));
                const ssize_t n = ::copy_file_range(quelle.fd(), &vonStelle, datei_.get(),
                                                    &nachStelle, loch - von, 0);
                if (n > 0) {
                    von += static_cast<std::uint64_t>(n);
                } else if (n == 0) {
                    return quelle.veraendert(von);
                } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                           errno == EOPNOTSUPP) {
                    kernelKopiert = false;  // then by hand, piece by piece
                } else if (errno != EINTR) {
                    return schreibFehler(errno);
                }
            }
            for (; von < loch; von += kStueckGroesse) {
                auto teil = quelle.lesen(von, std::min<std::uint64_t>(kStueckGroesse, loch - von));
                if (!teil) return teil.fehlerWert();
                if (!allesSchreiben(datei_.get(), *teil, ziel + (von - stueck.stelle)))
                    return schreibFehler(errno);
            }
            stelle = loch;
        }
        ziel += stueck.laenge;
    }
    // Cut short at the end of a hole, or grown: the ranges copied need not be those planned.
    if (auto gleich = quelle.unveraendert(); !gleich) return gleich;
    // A hole at the very end is written by the length alone.
    if (::ftruncate(datei_.get(), static_cast<off_t>(ziel)) != 0) return schreibFehler(errno);
    return {};
}

Ergebnis<void> Ausgabedatei::schreibenAb(std::uint64_t stelle, std::string_view bytes) {
    if (!allesSchreiben(datei_.get(), bytes, stelle)) return schreibFehler(errno);
    return {};
}

Ergebnis<void> Ausgabedatei::ersetzen(mode_t ausfuehrbar, Ausfuehren ausfuehren) {
    // Checked again: OUT may have become something else while the copy was being written.
    const auto bisher = ausgabePruefen(pfad_);
    if (!bisher) return bisher.fehlerWert();
    const auto rechte = *bisher ? besitzUebernehmen(datei_.get(), **bisher)
                                : Ergebnis<mode_t>(neueDateiRechte(ausfuehrbar));
    if (!rechte) return rechte.fehlerWert();
    const mode_t ohne = ausfuehren == Ausfuehren::nie ? (0111 | S_ISUID | S_ISGID) : 0;
    if (::fchmod(datei_.get(), *rechte & ~ohne) != 0 || ::fsync(datei_.get()) != 0) {
        return schreibFehler(errno);
    }
    return anDieStelle();
}

Ergebnis<void> Ausgabedatei::anDieStelle() {
    const EndSignaleAufgehalten aufgehalten;
    if (!tempName_.empty()) {
        if (::renameat(ordner_.get(), tempName_.c_str(), ordner_.get(), name_.c_str()) != 0) {
            return schreibFehler(errno);
        }
        tempName_.clear();
        tempVergessen();
        return {};
    }
    // An unnamed file cannot be linked over an existing name: first a short name of its own,
    // then renamed over OUT, both while the end signals wait. anlegen made it unnamed only
    // where /proc is there to link it by.
    const std::string proc = "/proc/self/fd/" + std::to_string(datei_.get());
    std::string kurz;
    const int fehler = unterFreiemNamen([&](const std::string& kandidat) {
        kurz = kandidat;
        return ::linkat(AT_FDCWD, proc.c_str(), ordner_.get(), kurz.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    });
    if (fehler != 0) return schreibFehler(fehler);
    if (::renameat(ordner_.get(), kurz.c_str(), ordner_.get(), name_.c_str()) != 0) {
        const int renameFehler = errno;
        ::unlinkat(ordner_.get(), kurz.c_str(), 0);
        return schreibFehler(renameFehler);
    }
    return {};
}

void signaleEinrichten() {
    struct sigaction aktion {};
    aktion.sa_handler = beiEndSignal;
    ::sigemptyset(&aktion.sa_mask);
    for (int nummer : kEndSignale) ::sigaddset(&aktion.sa_mask, nummer);
    for (int nummer : kEndSignale) {
        struct sigaction bisher {};
        if (::sigaction(nummer, nullptr, &bisher) == 0 && bisher.sa_handler == SIG_IGN) continue;
        ::sigaction(nummer, &aktion, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quendrel::stempel
