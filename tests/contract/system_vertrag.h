// What every implementation of the Windows services promises, written once. The cases run against the fake in
// the native tests and against the Win32 layer under Wine, so that the two cannot drift apart:
// each test program supplies the stand its implementation runs on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "windows_dienste.h"

namespace quendrel::test {

// A shell link as a reader of link files finds it.
struct GelesenerLink {
    std::string ziel;
    std::string symbol;
    int symbolIndex = -1;
    std::string arbeitsordner;
    std::string beschreibung;

    bool operator==(const GelesenerLink&) const = default;
};

// What a case needs beyond the interface: a folder of its own, and a way to prepare what the
// interface itself cannot do.
class Pruefstand {
public:
    Pruefstand() = default;
    Pruefstand(const Pruefstand&) = delete;
    Pruefstand& operator=(const Pruefstand&) = delete;
    virtual ~Pruefstand() = default;  // removes the folder and restores the environment

    virtual WindowsDienste& system() = 0;
    // An empty folder of the case's own: absolute, in Windows spelling, no trailing separator.
    virtual const std::string& ordner() const = 0;
    // Creates or replaces the file, as another program would, also while the system reads it.
    virtual void dateiAnlegen(const std::string& pfad, const Bytes& inhalt) = 0;
    // The process's current folder, until the stand is gone.
    virtual void aktuellerOrdnerSetzen(const std::string& pfad) = 0;
    // For the process, until the stand is gone; nothing: not defined.
    virtual void umgebungSetzen(const std::string& name,
                                const std::optional<std::string>& wert) = 0;

    // The shell folder at this path, until the stand is gone.
    virtual void shellOrdnerSetzen(ShellOrdner ordner, const std::string& pfad) = 0;
    // The link at the path, read back; nothing when there is none.
    virtual std::optional<GelesenerLink> linkLesen(const std::string& pfad) = 0;
};

// Defined by each test program for the implementation it runs the cases on.
std::unique_ptr<Pruefstand> pruefstandAnlegen();

}  // namespace quendrel::test
