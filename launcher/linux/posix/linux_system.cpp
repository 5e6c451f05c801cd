// The system layer on POSIX: paths, files, folders, the environment and standard error.
// Child-program starts are in prozess.cpp.
#include "linux_system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <thread>

#include "deskriptor.h"
#include "linux_pfad.h"
#include "signatur_pruefung.h"
#include "systemtext.h"

namespace quendrel {

using posix::Deskriptor;
using posix::systemFehler;

namespace {

bool hatNull(const std::string& text) { return text.find('\0') != std::string::npos; }

// For a call that fills a buffer and either truncates or refuses when it is too small: grow until
// the whole text fits. `holen` returns the length written, or -1 with errno; a length equal to
// the buffer's counts as truncated.
template <class Holen>
std::string wachsendHolen(Holen holen) {
    std::string puffer(256, '\0');
    for (;;) {
        const ssize_t n = holen(puffer.data(), puffer.size());
        if (n >= 0 && static_cast<std::size_t>(n) < puffer.size()) {
            puffer.resize(static_cast<std::size_t>(n));
            return puffer;
        }
        if (n < 0 && errno != ERANGE) return {};
        if (puffer.size() >= (std::size_t{1} << 24)) return {};
        puffer.resize(puffer.size() * 2);
    }
}

Deskriptor oeffnen(const std::string& pfad, int art, mode_t rechte = 0) {
    if (hatNull(pfad)) {
        errno = EINVAL;
        return Deskriptor();
    }
    int fd;
    do fd = ::open(pfad.c_str(), art | O_CLOEXEC, rechte);
    while (fd < 0 && errno == EINTR);
    return Deskriptor(fd);
}

// One read of up to `hoechstens` bytes, again when a signal interrupted it; -1 with errno.
ssize_t lesenWiederholt(int fd, char* puffer, std::size_t hoechstens) {
    ssize_t n;
    do n = ::read(fd, puffer, hoechstens);
    while (n < 0 && errno == EINTR);
    return n;
}

// Reads until the end of the file, the first failure or the first byte beyond `hoechstens`;
// reports whether the end was reached within the limit (errno tells why not).
bool bisZumEndeLesen(int fd, Bytes& inhalt, std::uint64_t hoechstens) {
    char stueck[64 * 1024];
    for (;;) {
        const ssize_t n = lesenWiederholt(fd, stueck, sizeof stueck);
        if (n < 0) return false;
        if (n == 0) return true;
        inhalt.append(stueck, static_cast<std::size_t>(n));
        if (inhalt.size() > hoechstens) {
            errno = EFBIG;
            return false;
        }
    }
}

// Writes all the bytes, across short writes and interruptions.
bool allesSchreiben(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct OffeneDatei {
    Deskriptor datei;
    std::uint64_t groesse = 0;  // at the opening
};

// statx rather than stat and fstat: glibc has those as functions of their own only since 2.33,
// statx since 2.28, and the launcher must run on systems with an older glibc than the builder's.
constexpr unsigned kAngaben = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE;

// Links followed.
std::optional<struct statx> ansehen(const std::string& pfad) {
    struct statx info {};
    if (pfad.empty() || hatNull(pfad) || ::statx(AT_FDCWD, pfad.c_str(), 0, kAngaben, &info) != 0)
        return std::nullopt;
    return info;
}

// Only a regular file is read: the descriptor was opened without blocking, so that a FIFO or a
// device in a file's place fails here instead of waiting for a writer that never comes.
Ergebnis<OffeneDatei> mitGroesse(Deskriptor datei, const std::string& pfad) {
    OffeneDatei offen{std::move(datei)};
    if (!offen.datei) return systemFehler(pfad, errno);
    struct statx info {};
    if (::statx(offen.datei.get(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, &info) != 0)
        return systemFehler(pfad, errno);
    if (!S_ISREG(info.stx_mode))
        return systemFehler(pfad, S_ISDIR(info.stx_mode) ? EISDIR : EINVAL);
    offen.groesse = info.stx_size;
    return offen;
}

// The own file is read from the descriptor opened at the start, each time from its beginning.
Ergebnis<OffeneDatei> mitGroesseOeffnen(const std::string& pfad, const Deskriptor& eigeneDatei,
                                        const std::string& eigenerPfad) {
    if (!eigeneDatei || pfad != eigenerPfad) {
        return mitGroesse(oeffnen(pfad, O_RDONLY | O_NONBLOCK), pfad);
    }
    Deskriptor datei(::fcntl(eigeneDatei.get(), F_DUPFD_CLOEXEC, 0));
    if (datei && ::lseek(datei.get(), 0, SEEK_SET) != 0) return systemFehler(pfad, errno);
    return mitGroesse(std::move(datei), pfad);
}

// Where the program was started from. A file deleted or replaced since then is shown by the
// kernel with " (deleted)" after its path; its place is still the path before that.
std::string ohneGeloescht(std::string pfad, const Deskriptor& eigeneDatei) {
    constexpr std::string_view kGeloescht = " (deleted)";
    struct statx info {};
    if (eigeneDatei && pfad.ends_with(kGeloescht) &&
        ::statx(eigeneDatei.get(), "", AT_EMPTY_PATH, STATX_NLINK, &info) == 0 &&
        info.stx_nlink == 0) {
        pfad.resize(pfad.size() - kGeloescht.size());
    }
    return pfad;
}

class PosixLeseDatei final : public LeseDatei {
public:
    PosixLeseDatei(Deskriptor datei, std::uint64_t groesse, std::string pfad)
        : datei_(std::move(datei)), groesse_(groesse), pfad_(std::move(pfad)) {}

    std::uint64_t groesse() const override { return groesse_; }

    Ergebnis<std::size_t> lesen(char* puffer, std::size_t hoechstens) override {
        const std::size_t stueck = std::min<std::size_t>(hoechstens, std::size_t{1} << 30);
        const ssize_t n = lesenWiederholt(datei_.get(), puffer, stueck);
        if (n < 0) return systemFehler(pfad_, errno);
        return static_cast<std::size_t>(n);
    }

private:
    Deskriptor datei_;
    std::uint64_t groesse_;
    std::string pfad_;
};

class PosixSchreibDatei final : public SchreibDatei {
public:
    PosixSchreibDatei(Deskriptor datei, std::string pfad)
        : datei_(std::move(datei)), pfad_(std::move(pfad)) {}

    Ergebnis<void> schreiben(std::string_view stueck) override {
        if (!allesSchreiben(datei_.get(), stueck)) return systemFehler(pfad_, errno);
        return {};
    }

    Ergebnis<void> sichern() override {
        if (::fsync(datei_.get()) != 0) return systemFehler(pfad_, errno);
        return {};
    }

private:
    Deskriptor datei_;
    std::string pfad_;
};

bool istOrdner(const std::string& pfad) {
    auto info = ansehen(pfad);
    return info && S_ISDIR(info->stx_mode);
}

bool ordnerMitElternAnlegen(const std::string& pfad, int tiefe) {
    // Readable for all, as folders of the user's data usually are; the umask may take away more.
    if (::mkdir(pfad.c_str(), 0755) == 0) return true;
    if (errno != ENOENT || tiefe > 1000) return istOrdner(pfad);
    const std::string eltern = linux_pfad::ordner(pfad);
    if (eltern.empty() || eltern == pfad || !ordnerMitElternAnlegen(eltern, tiefe + 1))
        return false;
    // Someone else may have created it meanwhile; that counts as success as well.
    return ::mkdir(pfad.c_str(), 0755) == 0 || istOrdner(pfad);
}

}  // namespace

// /proc/self/exe opens the very file the kernel runs, even when its path has been replaced or
// deleted since, and its link names that path.
LinuxSystem::LinuxSystem() : eigeneDatei_(oeffnen("/proc/self/exe", O_RDONLY)) {
    eigenerPfad_ = ohneGeloescht(wachsendHolen([](char* puffer, std::size_t groesse) {
                                     return ::readlink("/proc/self/exe", puffer, groesse);
                                 }),
                                 eigeneDatei_);
}

LinuxSystem::~LinuxSystem() { beendeteAbholen(); }

std::string LinuxSystem::eigenerPfad() { return eigenerPfad_; }

std::optional<std::string> LinuxSystem::umgebungsVariable(const std::string& name) {
    if (name.empty() || hatNull(name)) return std::nullopt;
    const char* wert = std::getenv(name.c_str());
    if (!wert) return std::nullopt;
    return std::string(wert);
}

std::string LinuxSystem::aktuellerOrdner() {
    return wachsendHolen([](char* puffer, std::size_t groesse) -> ssize_t {
        if (!::getcwd(puffer, groesse)) return -1;
        return static_cast<ssize_t>(std::char_traits<char>::length(puffer));
    });
}

Ergebnis<Bytes> LinuxSystem::endeLesen(const std::string& pfad, std::uint64_t hoechstens) {
    auto offen = mitGroesseOeffnen(pfad, eigeneDatei_, eigenerPfad_);
    if (!offen) return offen.fehlerWert();
    const int datei = offen->datei.get();
    std::uint64_t n = std::min<std::uint64_t>(offen->groesse, hoechstens);
    n = std::min<std::uint64_t>(n, std::numeric_limits<off_t>::max());
    // A failed seek leaves the fresh descriptor at the start, which is where reading then begins.
    ::lseek(datei, -static_cast<off_t>(n), SEEK_END);
    Bytes inhalt;
    inhalt.reserve(static_cast<std::size_t>(n));
    bisZumEndeLesen(datei, inhalt, std::numeric_limits<std::uint64_t>::max());
    return inhalt;
}

Ergebnis<Bytes> LinuxSystem::dateiLesen(const std::string& pfad, std::uint64_t hoechstens) {
    auto offen = mitGroesseOeffnen(pfad, eigeneDatei_, eigenerPfad_);
    if (!offen) return offen.fehlerWert();
    if (offen->groesse > hoechstens) return systemFehler(pfad, EFBIG);
    Bytes inhalt;
    inhalt.reserve(static_cast<std::size_t>(offen->groesse));
    // The limit holds also for a file that grows while it is read.
    if (!bisZumEndeLesen(offen->datei.get(), inhalt, hoechstens)) return systemFehler(pfad, errno);
    return inhalt;
}

Ergebnis<std::unique_ptr<LeseDatei>> LinuxSystem::dateiZumLesen(const std::string& pfad) {
    auto offen = mitGroesseOeffnen(pfad, eigeneDatei_, eigenerPfad_);
    if (!offen) return offen.fehlerWert();
    return std::unique_ptr<LeseDatei>(
        std::make_unique<PosixLeseDatei>(std::move(offen.wert().datei), offen->groesse, pfad));
}

Ergebnis<std::unique_ptr<SchreibDatei>> LinuxSystem::dateiZumSchreiben(const std::string& pfad,
                                                                       Rechte rechte) {
    Deskriptor datei = oeffnen(pfad, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!datei) return systemFehler(pfad, errno);
    // The mode given to open() passes through the umask and leaves an existing file's mode as
    // it was; a program must be runnable by its owner and readable by all, whatever came before.
    if (rechte == Rechte::ausfuehrbar && ::fchmod(datei.get(), 0755) != 0)
        return systemFehler(pfad, errno);
    return std::unique_ptr<SchreibDatei>(
        std::make_unique<PosixSchreibDatei>(std::move(datei), pfad));
}

std::uint32_t LinuxSystem::prozessKennung() { return static_cast<std::uint32_t>(::getpid()); }

Ergebnis<void> LinuxSystem::dateiErsetzen(const std::string& quelle, const std::string& ziel) {
    if (hatNull(quelle) || hatNull(ziel)) return systemFehler(ziel, EINVAL);
    if (::rename(quelle.c_str(), ziel.c_str()) != 0) return systemFehler(ziel, errno);
    // The new name is on the disk only once its folder is. The file has been replaced either
    // way, so a folder that cannot be flushed (some file systems refuse) is no failure of it.
    const std::string ordner =
        linux_pfad::ordner(linux_pfad::istAbsolut(ziel) ? ziel : "./" + ziel);
    if (Deskriptor eintraege = oeffnen(ordner, O_RDONLY | O_DIRECTORY)) ::fsync(eintraege.get());
    return {};
}

void LinuxSystem::dateiLoeschen(const std::string& pfad) {
    if (!hatNull(pfad)) ::unlink(pfad.c_str());
}

bool LinuxSystem::ordnerAnlegen(const std::string& pfad) {
    return !pfad.empty() && !hatNull(pfad) && ordnerMitElternAnlegen(pfad, 0);
}

PfadArt LinuxSystem::pfadPruefen(const std::string& pfad) {
    auto info = ansehen(pfad);
    if (!info) return {};
    return {.gibtEs = true, .istOrdner = S_ISDIR(info->stx_mode)};
}

bool LinuxSystem::gleicheDatei(const std::string& a, const std::string& b) {
    auto x = ansehen(a);
    auto y = ansehen(b);
    return x && y && x->stx_dev_major == y->stx_dev_major && x->stx_dev_minor == y->stx_dev_minor &&
           x->stx_ino == y->stx_ino;
}

bool LinuxSystem::istAusfuehrbar(const std::string& pfad) {
    auto info = ansehen(pfad);
    return info && S_ISREG(info->stx_mode) && ::access(pfad.c_str(), X_OK) == 0;
}

std::string LinuxSystem::kontoHeim() {
    std::string puffer(1024, '\0');
    for (;;) {
        struct passwd eintrag {};
        struct passwd* gefunden = nullptr;
        const int fehler =
            ::getpwuid_r(::getuid(), &eintrag, puffer.data(), puffer.size(), &gefunden);
        if (fehler == 0) return gefunden && gefunden->pw_dir ? gefunden->pw_dir : std::string();
        if (fehler != ERANGE || puffer.size() >= (std::size_t{1} << 20)) return {};
        puffer.resize(puffer.size() * 2);
    }
}

std::chrono::milliseconds LinuxSystem::uhr() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// sleep_for sleeps again after a signal for the time still left.
void LinuxSystem::schlafen(std::chrono::milliseconds dauer) { std::this_thread::sleep_for(dauer); }

void LinuxSystem::fehlerAusgeben(const std::string& text) {
    // Nobody may be reading any more; what could not be written is lost, as it would be anyway.
    (void)allesSchreiben(STDERR_FILENO, text + "\n");
}

bool LinuxSystem::signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                                  const Signatur& signatur) {
    return posix::signaturGueltig(schluessel, nachricht, signatur);
}

}  // namespace quendrel
