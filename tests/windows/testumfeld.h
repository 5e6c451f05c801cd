// The surroundings the tests of the Win32 layer set up: a folder of their own, environment
// values and the current folder for a while, the child program, and Unix links made from the
// Linux side when running under Wine.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "dateien.h"
#include "fehler.h"
#include "handle.h"
#include "ordner.h"
#include "pfad.h"
#include "pfade.h"
#include "prozesse.h"
#include "systemtext.h"
#include "umgebung.h"
#include "win32.h"
#include "windows_system.h"

namespace quendrel::test {

using stuetze::baumLoeschen;
using stuetze::gibtEs;
using stuetze::unixPfad;
using stuetze::w;

inline void dateiAnlegen(const std::string& pfad, const std::string& inhalt = "") {
    auto angelegt = stuetze::dateiSchreiben(pfad, inhalt);
    ASSERT_TRUE(angelegt) << angelegt.fehler();
}

// The arguments the child's C run-time parsed, as "kind echo" writes them: each ended by a zero.
inline std::vector<std::string> zerlegen(const std::string& ausgabe) {
    std::vector<std::string> teile;
    std::size_t anfang = 0;
    for (std::size_t ende; (ende = ausgabe.find('\0', anfang)) != std::string::npos;
         anfang = ende + 1)
        teile.push_back(ausgabe.substr(anfang, ende - anfang));
    return teile;
}

// Sets an environment variable for the life of the object (nullopt: undefined), then restores it.
class UmgebungsWert {
public:
    UmgebungsWert(const std::string& name, std::optional<std::string> wert) : name_(name) {
        alt_ = stuetze::umgebungsWert(name);
        setzen(wert);
    }
    ~UmgebungsWert() { setzen(alt_); }
    UmgebungsWert(const UmgebungsWert&) = delete;
    UmgebungsWert& operator=(const UmgebungsWert&) = delete;

private:
    void setzen(const std::optional<std::string>& wert) {
        SetEnvironmentVariableW(w(name_).c_str(), wert ? w(*wert).c_str() : nullptr);
    }
    std::string name_;
    std::optional<std::string> alt_;
};

// The current folder for the life of the object.
class AktuellerOrdner {
public:
    explicit AktuellerOrdner(const std::string& ordner) : alt_(WindowsSystem().aktuellerOrdner()) {
        SetCurrentDirectoryW(w(ordner).c_str());
    }
    ~AktuellerOrdner() { SetCurrentDirectoryW(w(alt_).c_str()); }
    AktuellerOrdner(const AktuellerOrdner&) = delete;
    AktuellerOrdner& operator=(const AktuellerOrdner&) = delete;

private:
    std::string alt_;
};

// Wine's own export, found at run time so that the tests also load on Windows.
inline bool unterWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Runs a Linux program with Unix-path arguments and waits for it; only under Wine.
inline bool linuxAusfuehren(const std::string& programm, const std::vector<std::string>& args) {
    std::string zeile = programm;
    for (const auto& a : args) zeile += " \"" + a + "\"";
    auto prozess = stuetze::prozessStarten({.programm = programm, .befehlszeile = zeile});
    if (!prozess) return false;
    stuetze::endeAbwarten(prozess->prozess, std::chrono::seconds(10));
    return true;
}

// "ln -s ZIEL LINK" on the Linux side; an absolute Windows ZIEL is translated, anything else is a
// relative Unix target.
inline bool unixLinkAnlegen(const std::string& ziel, const std::string& link, bool zielAbsolut) {
    auto linkUnix = unixPfad(link);
    auto zielUnix = zielAbsolut ? unixPfad(ziel) : std::optional<std::string>(ziel);
    if (!linkUnix || !zielUnix ||
        !linuxAusfuehren(stuetze::windowsPfad("/bin/ln"), {"-s", *zielUnix, *linkUnix}))
        return false;
    // Wine may report the end of a Linux program early; the link itself is the answer.
    WIN32_FIND_DATAW d{};
    for (int i = 0; i < 100; ++i) {
        if (win::SucheHandle(FindFirstFileW(w(link).c_str(), &d))) return true;
        Sleep(20);
    }
    return false;
}

// Wine removes neither a Unix link to a folder nor a dangling one; the Linux side can.
inline void unixLinkEntfernen(const std::string& link) {
    if (auto linkUnix = unixPfad(link))
        linuxAusfuehren(stuetze::windowsPfad("/bin/rm"), {"-f", *linkUnix});
    for (int i = 0; i < 100 && gibtEs(link); ++i) Sleep(20);
}

// A fresh folder of the test's own below the temp folder, removed afterwards.
class MitOrdner : public ::testing::Test {
protected:
    void SetUp() override {
        static int zaehler = 0;
        // Wine reuses process ids from one run to the next; the tick count keeps names apart.
        ordner_ = stuetze::tempOrdner() + "\\quendrel-win-" +
                  std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) +
                  "-" + std::to_string(++zaehler);
        auto angelegt = stuetze::frischerOrdner(ordner_);
        ASSERT_TRUE(angelegt) << angelegt.fehler();
    }
    void TearDown() override { stuetze::baumLoeschen(ordner_); }

    std::string in(const std::string& name) const { return ordner_ + "\\" + name; }

    WindowsSystem system_;
    std::string ordner_;
};

// The child program, built beside the test program.
inline std::string kindPfad() {
    return pfad::verbinden({pfad::ordner(WindowsSystem().eigenerPfad()), "kind.exe"});
}

}  // namespace quendrel::test
