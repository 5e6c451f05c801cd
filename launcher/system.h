// What the portable core asks of any operating system: files, folders, the environment and
// child starts. Each system widens it by what only its own stages need (windows/windows_dienste.h,
// linux/linux_dienste.h); each has one real implementation and one fake for the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ergebnis.h"

namespace quendrel {

// Raw file contents and child output. std::string keeps the bytes contiguous and searchable;
// nothing treats them as text until a caller decodes them.
using Bytes = std::string;

// ECDSA over P-256: r and s, 32 bytes each, big-endian.
using Signatur = std::array<std::uint8_t, 64>;
// A P-256 public key as an uncompressed point (0x04, X, Y); all zero for an empty slot.
using DienstSchluessel = std::array<std::uint8_t, 65>;

enum class Warten {
    nicht,       // start and leave it running (the browser, the URL handler)
    bisEnde,     // start and wait for its end (the shortcut script, a message dialog)
    mitAusgabe,  // start, wait and collect its standard output (a registry or settings query)
};

// A prepared child-program start.
struct Start {
    std::string programm;  // a bare name (looked up on PATH) or a path
    std::vector<std::string> argumente = {};
    bool verborgen = false;  // Windows: STARTF_USESHOWWINDOW with SW_HIDE; no meaning elsewhere
    Warten warten = Warten::nicht;
};

// Marks a prepared start as hidden.
Start versteckt(Start start);

// How a file is created. Windows runs any file by its name's extension; on Linux only a file
// marked executable (mode 0755) can be started.
enum class Rechte { gewoehnlich, ausfuehrbar };

struct PfadArt {
    bool gibtEs = false;
    bool istOrdner = false;

    // Something there that is not a folder.
    [[nodiscard]] constexpr bool istDatei() const { return gibtEs && !istOrdner; }
};

// A file opened once for reading in pieces. Its size is taken at the opening, so that the reader
// can tell whether what it got is all of what was there.
class LeseDatei {
public:
    LeseDatei() = default;
    LeseDatei(const LeseDatei&) = delete;
    LeseDatei& operator=(const LeseDatei&) = delete;
    virtual ~LeseDatei() = default;  // closes the file

    virtual std::uint64_t groesse() const = 0;
    // Up to `hoechstens` bytes into `puffer`, possibly fewer; 0 at the end of the file.
    virtual Ergebnis<std::size_t> lesen(char* puffer, std::size_t hoechstens) = 0;
};

// A file created for writing in pieces, held for this writer alone until it is destroyed.
class SchreibDatei {
public:
    SchreibDatei() = default;
    SchreibDatei(const SchreibDatei&) = delete;
    SchreibDatei& operator=(const SchreibDatei&) = delete;
    virtual ~SchreibDatei() = default;  // closes the file

    // Writes all the bytes.
    virtual Ergebnis<void> schreiben(std::string_view stueck) = 0;
    // Returns once everything written is on the disk, not merely in the system's cache.
    virtual Ergebnis<void> sichern() = 0;
};

class System {
public:
    virtual ~System() = default;

    // The running program's file, as the system reports it; "" if it gives none.
    virtual std::string eigenerPfad() = 0;

    // The variable's value, or nothing when it is not defined.
    virtual std::optional<std::string> umgebungsVariable(const std::string& name) = 0;
    virtual std::string aktuellerOrdner() = 0;

    // Up to `hoechstens` bytes from the end of the file (the whole file when it is shorter).
    // Fails only when the file cannot be opened or its size cannot be had; a failed seek reads
    // from the start, a failed read keeps what it got.
    virtual Ergebnis<Bytes> endeLesen(const std::string& pfad, std::uint64_t hoechstens) = 0;
    // All bytes of the file; fails when it holds more than `hoechstens`.
    virtual Ergebnis<Bytes> dateiLesen(const std::string& pfad, std::uint64_t hoechstens) = 0;
    // Opens the file for reading in pieces; other programs may go on using it meanwhile.
    virtual Ergebnis<std::unique_ptr<LeseDatei>> dateiZumLesen(const std::string& pfad) = 0;
    // Creates or truncates the file as an ordinary writable file, with the given rights.
    virtual Ergebnis<std::unique_ptr<SchreibDatei>> dateiZumSchreiben(const std::string& pfad,
                                                                      Rechte rechte) = 0;
    // The running process's id: unique among the processes running at the same time.
    virtual std::uint32_t prozessKennung() = 0;
    // Moves `quelle` over `ziel` in one step, replacing it, and flushes before returning.
    virtual Ergebnis<void> dateiErsetzen(const std::string& quelle, const std::string& ziel) = 0;
    virtual void dateiLoeschen(const std::string& pfad) = 0;
    // Creates the folder and all missing parents; true also when it already exists.
    virtual bool ordnerAnlegen(const std::string& pfad) = 0;
    // Links followed.
    virtual PfadArt pfadPruefen(const std::string& pfad) = 0;
    // Whether two existing paths name the same file.
    virtual bool gleicheDatei(const std::string& a, const std::string& b) = 0;

    // Looks the program up, starts it and waits as asked. With Warten::mitAusgabe the value is
    // everything the child wrote to its standard output, byte for byte; otherwise empty.
    virtual Ergebnis<Bytes> starten(const Start& start) = 0;

    // Whether the signature of the bytes (ECDSA over P-256 with SHA-256) verifies under the key,
    // by the system's own cryptography. False also when that cannot be had.
    virtual bool signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                                 const Signatur& signatur) = 0;
};

}  // namespace quendrel
