// The launcher image as the tool reads it: bytes at any offset (a file, or bytes in memory), and
// the structure of its headers, checked to lie within the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "ergebnis.h"
#include "system.h"

namespace quendrel::stempel {

// An offset or size in a message.
inline std::string zahl(std::uint64_t n) { return std::to_string(n); }

// Bytes to read at any offset, so that a launcher of any size is read piece by piece.
class Quelle {
public:
    virtual ~Quelle() = default;
    virtual std::uint64_t groesse() const = 0;
    // `laenge` bytes from `stelle`, which the caller keeps within groesse(). Fails when they
    // cannot all be read (a read error, a file cut short meanwhile).
    virtual Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const = 0;
};

// Bytes held in memory; they must outlive it.
class TextQuelle final : public Quelle {
public:
    explicit TextQuelle(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t groesse() const override { return bytes_.size(); }
    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::size_t laenge) const override {
        return Bytes(bytes_.substr(stelle, laenge));
    }

private:
    std::string_view bytes_;
};

// The refusal of a `system` ("Windows", "Linux") program image that ends within `teil`, the
// bytes from `anfang` to `ende`: a copy taken while it was still being written.
Fehler unvollstaendigesBild(const Quelle& bild, std::string_view system, const std::string& teil,
                            std::uint64_t anfang, std::uint64_t ende);

// `laenge` bytes from `stelle`, or as many as the source holds from there.
Ergebnis<Bytes> bisZumEnde(const Quelle& quelle, std::uint64_t stelle, std::uint64_t laenge);

// One entry of the section table: where its raw data lies in the file.
struct Abschnitt {
    std::string name;
    std::uint64_t stelle = 0;
    std::uint64_t groesse = 0;
};

// A Windows program image (PE) or a Linux one (ELF).
enum class Bildart { pe, elf };

// What stamping needs of the headers; all offsets are file offsets. Of a Linux image only `art`
// is set: it has no certificate table, and is stamped by appending.
struct Bildkopf {
    Bildart art = Bildart::pe;
    std::uint64_t kopfEnde = 0;     // the end of the section table
    std::uint64_t pruefsumme = 0;   // the optional header's CheckSum field
    std::uint64_t verzeichnis = 0;  // the security directory entry; 0 when the image has none
    std::uint32_t tabelle = 0;      // the certificate table it names: offset and size
    std::uint32_t tabellenGroesse = 0;
    std::vector<Abschnitt> abschnitte;
    // The end of all that the headers name (of a Windows image its headers, the sections' raw
    // data and the certificate table; of a Linux one its headers, segments and sections), as
    // the checks below set it. What follows is appended data, where a tail block may stand; what
    // comes before is the program's own, however much of it looks like a block.
    std::uint64_t bildEnde = 0;
};

// The DOS header, the PE signature it points to, the COFF and optional headers and the section
// table. Fails on a file that is no Windows program image, or whose headers the file does not
// hold in full.
Ergebnis<Bildkopf> bildkopfLesen(const Quelle& bild);

// As bildkopfLesen, and every section's raw data and the certificate table lie within the file
// too: a launcher copied while it was still being written is refused as incomplete.
Ergebnis<Bildkopf> programmbildPruefen(const Quelle& bild);

// The launcher the tool stamps: a Linux image, told by its ELF magic, checked by elfbildPruefen
// (elf.h); anything else checked as a Windows one by programmbildPruefen, whose refusal then says
// what a Windows image would have.
Ergebnis<Bildkopf> launcherbildPruefen(const Quelle& bild);

}  // namespace quendrel::stempel
