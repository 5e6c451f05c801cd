// The tool's files on Linux: the launcher read piece by piece, and OUT written into a temporary
// file that takes OUT's place only once it is complete.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

#include "bild.h"
#include "ergebnis.h"
#include "plan.h"

namespace quendrel::stempel {

// "<was>: <the system's text for the errno value>", the form every failed system call takes in
// the tool's messages.
Fehler systemFehler(const std::string& was, int fehler);

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)) {}
    Fd& operator=(Fd&& anderer) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// A regular file opened for reading; `wofuer` ("LAUNCHER", "FILE") names it in messages.
class DateiQuelle final : public Quelle {
public:
    static Ergebnis<DateiQuelle> oeffnen(const std::string& pfad, const std::string& wofuer);

    std::uint64_t groesse() const override { return groesse_; }
    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const override;
    const std::string& name() const { return name_; }
    int fd() const { return fd_.get(); }
    // The permission bits the file had when opened.
    mode_t rechte() const { return rechte_; }
    // The size the file has now, which another process may have changed since the opening.
    Ergebnis<std::uint64_t> jetzigeGroesse() const;
    // Fails when the file no longer has the size it had when opened: what was read of it may
    // then be a mix of two files, as when a deploy copies a new launcher over it meanwhile.
    Ergebnis<void> unveraendert() const;
    // The refusal of a file that now ends at byte `ende`.
    Fehler veraendert(std::uint64_t ende) const;

private:
    DateiQuelle(Fd fd, std::uint64_t groesse, mode_t rechte, std::string name)
        : fd_(std::move(fd)), groesse_(groesse), rechte_(rechte), name_(std::move(name)) {}

    Fd fd_;
    std::uint64_t groesse_;
    mode_t rechte_;
    std::string name_;
};

// Who owns an existing OUT and what its mode is, set-id bits included: what the copy that
// replaces it keeps.
struct Besitz {
    uid_t eigentuemer = 0;
    gid_t gruppe = 0;
    mode_t rechte = 0;
};

// Refuses OUT when it exists and is anything but a regular file (a device, a FIFO, a socket, a
// folder, a symbolic link of any kind): the tool replaces the name, and a reader of such a node
// would get nothing. Gives owner, group and mode of an existing regular file.
Ergebnis<std::optional<Besitz>> ausgabePruefen(const std::string& pfad);

// The whole of a small file (a key file), at most `hoechstens` bytes: a regular file or a pipe
// (a FIFO, a process substitution); a folder or a device node is refused before it is read, and
// so is anything longer, so that a zero device or a huge file never fills the memory.
Ergebnis<Bytes> kleineDateiLesen(const std::string& pfad, const std::string& wofuer,
                                 std::size_t hoechstens);

// OUT being written: a temporary file in OUT's folder, without a name where the file system
// offers that (O_TMPFILE; then not even SIGKILL leaves it behind), else with a short one, so
// that every name OUT may have fits beside it.
class Ausgabedatei {
public:
    // `namenlos` false: a named temporary file even where an unnamed one would do.
    static Ergebnis<Ausgabedatei> anlegen(const std::string& pfad, bool namenlos = true);
    Ausgabedatei(Ausgabedatei&& andere) noexcept;
    Ausgabedatei& operator=(Ausgabedatei&&) = delete;
    // Removes a named temporary file that never took OUT's place.
    ~Ausgabedatei();

    // The planned bytes, the launcher's ranges copied by the kernel where it can, holes of a
    // sparse launcher left as holes.
    Ergebnis<void> schreiben(const Plan& plan, const DateiQuelle& quelle);
    // `bytes` at `stelle`, for output made as it goes (the archive).
    Ergebnis<void> schreibenAb(std::uint64_t stelle, std::string_view bytes);
    // To disk, with the owner, group and mode of the file it replaces (else the permission bits
    // of any new file, and of `ausfuehrbar`'s execute bits those that the umask lets through),
    // then into OUT's place in one step. An owner or group this process may not give is left as
    // it is, and a set-user-ID or set-group-ID bit then goes with it. `Ausfuehren::nie`: a file
    // that is no program (the archive) keeps no execute or set-id bit of the file it replaces.
    enum class Ausfuehren { wieBisher, nie };
    Ergebnis<void> ersetzen(mode_t ausfuehrbar = 0, Ausfuehren ausfuehren = Ausfuehren::wieBisher);

    // The temporary file's name in OUT's folder; empty while it has none.
    const std::string& tempName() const { return tempName_; }

private:
    Ausgabedatei(std::string pfad, Fd ordner, std::string name, Fd datei, std::string tempName)
        : pfad_(std::move(pfad)), ordner_(std::move(ordner)), name_(std::move(name)),
          datei_(std::move(datei)), tempName_(std::move(tempName)) {}
    Ergebnis<void> anDieStelle();
    Fehler schreibFehler(int grund) const;

    std::string pfad_;  // OUT as given
    Fd ordner_;         // OUT's folder
    std::string name_;  // OUT's name in it
    Fd datei_;
    std::string tempName_;  // empty: unnamed, or placed
};

// For the whole process: an end by SIGTERM, SIGINT or SIGHUP first removes the temporary file
// (a signal ignored when the program started stays ignored); SIGXFSZ is ignored, so that a
// file-size limit is a write error with a message.
void signaleEinrichten();

}  // namespace quendrel::stempel
