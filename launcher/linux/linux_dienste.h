// What the Linux stages need of the system beyond the portable operations. LinuxSystem (posix/)
// is the real one; the native tests use a fake.
//
// The Linux layer's starts: a bare program name is looked up on PATH by `programmSuchen`'s rule,
// and a relative path is refused, since the current folder is never searched;
// the child's standard input, output and error are /dev/null, except the output it captures
// with Warten::mitAusgabe; a child not waited for runs in a session of its own, so that it
// outlives the launcher; a child waited for (Warten::bisEnde, Warten::mitAusgabe) counts as
// failed unless it ends by itself with status 0; `verborgen` means nothing here. A start with a
// time limit (`befristetStarten`) runs in a process group of its own, which is killed when the
// child has not ended by then.
//
// The own file: the path `eigenerPfad` gives reads, through endeLesen, dateiLesen and
// dateiZumLesen, as the running program's own file, opened once when the layer was made. A
// download replaced or deleted while it starts thus still gives the tail block and the copy of
// the program that runs, never another's. Every other read takes regular files only: a FIFO, a
// device or a folder where a file is expected fails at once instead of blocking.
#pragma once

#include <chrono>
#include <string>

#include "system.h"

namespace quendrel {

class LinuxDienste : public System {
public:
    // Whether the path names a file the user may run (links followed).
    virtual bool istAusfuehrbar(const std::string& pfad) = 0;
    // Writes the text and a line feed to standard error: what is left to say without a display.
    virtual void fehlerAusgeben(const std::string& text) = 0;
    // The home folder the user database gives the account this runs as; "" when it gives none.
    virtual std::string kontoHeim() = 0;

    // As `starten` for a child waited for, which gets at most `frist` to end: past it the child
    // and every process of its process group are killed, and the start fails.
    virtual Ergebnis<Bytes> befristetStarten(const Start& start,
                                             std::chrono::milliseconds frist) = 0;
    // A clock that only goes forward, whatever is done to the time of day: how long ago
    // something happened.
    virtual std::chrono::milliseconds uhr() = 0;
    // Returns once `dauer` has passed.
    virtual void schlafen(std::chrono::milliseconds dauer) = 0;
};

}  // namespace quendrel
