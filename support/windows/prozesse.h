// Child processes of the programs around the launcher: started with a command line, an
// environment and a current folder of the caller's choosing, and waited for.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ergebnis.h"
#include "handle.h"

namespace quendrel::stuetze {

struct Prozessstart {
    std::string programm{};      // the program file itself; nothing is searched for
    std::string befehlszeile{};  // the child's whole command line, its own name first
    DWORD flags = 0;             // CreateProcessW's creation flags
    // A block from umgebungsBlock; nothing: the child gets this process's environment.
    std::optional<std::wstring> umgebung{};
    std::string ordner{};  // the child's current folder; empty: this process's
    // The child writes to this process's standard handles. That makes every inheritable handle
    // of this process the child's too, as CreateProcessW knows no finer choice.
    bool standardHandlesErben = false;
};

struct Prozess {
    win::KernHandle prozess;
    win::KernHandle faden;
    DWORD kennung = 0;
};

// The error names the program and the system's reason.
Ergebnis<Prozess> prozessStarten(const Prozessstart& start);

// Waits up to `grenze` for the process's end; true when it has ended.
bool endeAbwarten(const win::KernHandle& prozess, std::chrono::milliseconds grenze);

}  // namespace quendrel::stuetze
