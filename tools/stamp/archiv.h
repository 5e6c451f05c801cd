// The Linux download as an archive, quendrel.tar.gz: a gzip file of stored deflate blocks around a
// ustar archive whose one member is the stamped program, so that a file manager that extracts it
// gives a program with its execute bits, which a browser's download never has. Written without a
// compression library, so the same launcher and block give the same bytes on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bild.h"
#include "ergebnis.h"
#include "plan.h"

namespace quendrel::stempel {

class Ausgabedatei;
class DateiQuelle;

// Where bytes go in order: standard output, or a temporary file.
using Senke = std::function<Ergebnis<void>(std::string_view)>;

// The member's name, at the archive's top: extracting gives the program itself, no folder.
inline constexpr std::string_view kArchivMitglied = "quendrel";
// The member's time: 2026-01-01 00:00:00 UTC. Fixed, so that the bytes do not depend on when the
// service stamps; before every release of the archive, so that no extractor sees it in the future
// (GNU tar warns then); and no 1970, which file managers show as a date that looks broken.
inline constexpr std::uint64_t kArchivZeit = 1767225600;
// The member's mode: runnable by all, writable by its owner, as the installed copy is.
inline constexpr std::uint32_t kArchivRechte = 0755;
// The tar stream's record, as GNU tar and bsdtar write it (20 blocks of 512 bytes).
inline constexpr std::uint64_t kTarSatz = 10240;
// The largest member the ustar size field holds (11 octal digits).
inline constexpr std::uint64_t kArchivHoechstens = (std::uint64_t{1} << 33) - 1;

// Whether OUT's name asks for the archive: it ends in ".tar.gz", in any letter case.
bool archivName(std::string_view pfad);

// gzip's CRC-32, fed in order.
class Crc32 {
public:
    void hinzu(std::string_view bytes);
    std::uint32_t wert() const { return ~stand_; }

private:
    std::uint32_t stand_ = 0xFFFFFFFF;
};

// The ustar header of the member, for a program of `groesse` bytes: regular file, kArchivRechte,
// owner and group 0 without names, kArchivZeit.
Bytes tarKopf(std::uint64_t groesse);

// Refuses what no archive holds, before anything is written: a LAUNCHER (named `pfad`) that is
// no Linux program, and a stamped program (`plan`) larger than kArchivHoechstens.
Ergebnis<void> archivPruefen(const Bildkopf& kopf, const Plan& plan, const std::string& pfad);

// Hands the archive of the stamped program (`plan` over `quelle`) to `senke` in order: the gzip
// header (no name, MTIME 0, XFL 0, OS 3 for Unix), the tar stream (the member's header, the
// program, zeros to the next block, the two zero end blocks and zeros to the end of the record)
// in stored deflate blocks of at most 65535 bytes, then CRC-32 and length. Memory stays at one
// block whatever the program's size. Refuses a program larger than kArchivHoechstens.
Ergebnis<void> archivDurchlaufen(const Plan& plan, const Quelle& quelle, const Senke& senke);

// The same into OUT's temporary file; fails, too, when the launcher changed its size meanwhile.
Ergebnis<void> archivSchreiben(Ausgabedatei& ausgabe, const Plan& plan,
                               const DateiQuelle& launcher);

// The content of a gzip file of stored deflate blocks, read in place within the file. It keeps
// where every 256th block starts, so that it takes little memory whatever the blocks' number.
class GzipInhalt final : public Quelle {
public:
    struct Marke {
        std::uint64_t inhalt = 0;  // where the block's data start in the content
        std::uint64_t datei = 0;   // where its 5-byte header starts in the file
    };
    GzipInhalt(const Quelle& datei, std::vector<Marke> marken, std::uint64_t groesse)
        : datei_(&datei), marken_(std::move(marken)), groesse_(groesse) {}

    std::uint64_t groesse() const override { return groesse_; }
    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const override;

private:
    const Quelle* datei_;
    std::vector<Marke> marken_;
    std::uint64_t groesse_;
};

// The archive's one member, read through the gzip content.
class ArchivMitglied final : public Quelle {
public:
    ArchivMitglied(GzipInhalt inhalt, std::uint64_t groesse)
        : inhalt_(std::move(inhalt)), groesse_(groesse) {}
    std::uint64_t groesse() const override { return groesse_; }
    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const override;

private:
    GzipInhalt inhalt_;
    std::uint64_t groesse_;
};

// What --show makes of a file before it looks for a launcher: none of these for a file that does
// not begin with gzip's magic bytes; the member of an archive the tool could have written; or the
// line that says why the file is none ("no usable archive: …"). The file must outlive it.
struct Archivbefund {
    std::optional<ArchivMitglied> mitglied;
    std::string warum;
};

// Reads the whole gzip stream once, checking CRC-32 and length, then the tar stream's header,
// the member and the end blocks. Refused: a file that ends within the gzip stream or the tar
// stream ends before its end blocks (a cut download); compressed or invalid deflate blocks (the
// tool writes stored ones only); a wrong CRC-32 or length; bytes behind the gzip stream; a header
// that is no ustar one or whose checksum is wrong; a member of another name (the name at the top,
// "quendrel" exactly), of another type than a regular file, of another mode than 0755, or a size
// field that is not octal; anything but the two zero blocks behind the member (a second member).
// The failure is one of reading the file.
Ergebnis<Archivbefund> archivLesen(const Quelle& datei);

}  // namespace quendrel::stempel
