// The benchmark's runner, on the Windows side: starts the launcher, the empty program and the
// launcher's child programs alone, each the same way, and times each start from CreateProcessW to
// the end of the last process it led to (a job holds them all, so a child's children count too).
// Writes the table to a file; bench/bench.sh prepares the case folder and prints the table.
//
//   bench-laeufer QUENDREL.EXE FALLORDNER AUSGABE [RUNDEN]
//
// The case folder, prepared by bench.sh:
//   klein\lokal\Quendrel\Quendrel.exe   the installed copy with its tail block
//   gross\lokal\Quendrel\Quendrel.exe   the same, padded to 1 GiB before the tail block
//   bin\rundll32.exe                    the empty program, first on PATH
//   browser\Google\Chrome\Application\chrome.exe   the empty program as the default browser
//   leer.exe                            the empty program, the yardstick
//   roaming\, programme\, programme86\, arbeit\   APPDATA, empty search roots, current folder
// Exit status 0 whatever the figures are; 1 when the benchmark itself could not run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "befehlszeile.h"
#include "browser.h"
#include "handle.h"
#include "systemtext.h"
#include "win32.h"

namespace {

using quendrel::win::DateiHandle;
using quendrel::win::KernHandle;

[[noreturn]] void scheitern(const std::string& was) {
    throw std::runtime_error(was + " (Fehler " + std::to_string(GetLastError()) + ")");
}

std::wstring w(const std::string& s) {
    auto breit = quendrel::win::breit(s);
    if (!breit) throw std::runtime_error("Nullzeichen in " + s);
    return *breit;
}

// Paths from the Linux side; under Wine the Z: drive is the Unix root.
std::string windowsPfad(std::string pfad) {
    if (!pfad.empty() && pfad[0] == '/') pfad = "Z:" + pfad;
    std::replace(pfad.begin(), pfad.end(), '/', '\\');
    while (pfad.size() > 3 && pfad.back() == '\\') pfad.pop_back();
    return pfad;
}

bool gibtEs(const std::string& pfad) {
    return GetFileAttributesW(w(pfad).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string systemOrdner() {
    wchar_t puffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(puffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) scheitern("GetSystemDirectoryW");
    return quendrel::win::schmal({puffer, n});
}

// The runner's own environment with changes; nullopt removes a variable. Names compare without
// case, as Windows compares them.
std::wstring umgebungsBlock(const std::map<std::string, std::optional<std::string>>& aenderungen) {
    auto gross = [](std::wstring s) {
        for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
        return s;
    };
    std::map<std::wstring, std::wstring> geaendert;  // upper-cased name -> "Name=Wert" or ""
    for (const auto& [name, wert] : aenderungen)
        geaendert[gross(w(name))] = wert ? w(name + "=" + *wert) : L"";
    std::wstring block;
    wchar_t* eigene = GetEnvironmentStringsW();
    for (const wchar_t* p = eigene; *p; p += wcslen(p) + 1) {
        const std::wstring eintrag = p;
        // "=C:=C:\..." entries keep the current folder per drive; their name starts after the '='.
        if (geaendert.count(gross(eintrag.substr(0, eintrag.find(L'=', 1))))) continue;
        block += eintrag + L'\0';
    }
    FreeEnvironmentStringsW(eigene);
    for (const auto& [name, eintrag] : geaendert)
        if (!eintrag.empty()) block += eintrag + L'\0';
    return block + L'\0';
}

// One kind of start, as the launcher, or the launcher for its child, would make it.
struct Art {
    std::string datei;                     // the program file
    std::string name;                      // argv[0] as the command line gives it
    std::vector<std::string> argumente;
    bool verborgen = false;                // STARTF_USESHOWWINDOW with SW_HIDE
    bool standardHandles = false;          // NUL for stdin and stderr, stdout as below
    bool ausgabeLesen = false;             // stdout a pipe that is read at the end (reg)
    const std::wstring* umgebung = nullptr;
    DWORD flags = 0;                       // further creation flags
};

struct Lauf {
    double ms = 0;        // until the job was empty
    double eigenMs = 0;   // until the started process itself had ended
    int prozesse = 0;     // processes the job saw, the started one included
    std::string ausgabe;  // what a reg run printed
};

class Uhr {
public:
    Uhr() { QueryPerformanceFrequency(&frequenz_); }
    LONGLONG jetzt() const {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return t.QuadPart;
    }
    double ms(LONGLONG von, LONGLONG bis) const {
        return 1000.0 * static_cast<double>(bis - von) / static_cast<double>(frequenz_.QuadPart);
    }

private:
    LARGE_INTEGER frequenz_;
};

DateiHandle nullGeraet() {
    SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
    DateiHandle h(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &vererbbar, OPEN_EXISTING, 0,
                              nullptr));
    if (!h) scheitern("NUL");
    return h;
}

// Starts and waits for the job to empty: the started process and all it started have ended.
Lauf messen(const Uhr& uhr, const Art& art, const std::string& arbeitsOrdner) {
    KernHandle job(CreateJobObjectW(nullptr, nullptr));
    KernHandle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    if (!job || !port) scheitern("Job");
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT verbindung{job.get(), port.get()};
    if (!SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation,
                                 &verbindung, sizeof verbindung))
        scheitern("Job-Port");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
    grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &grenzen, sizeof grenzen);

    DateiHandle eingabe, ausgabe, fehler, leseEnde;
    STARTUPINFOW info{};
    info.cb = sizeof info;
    if (art.standardHandles) {
        eingabe = nullGeraet();
        fehler = nullGeraet();
        if (art.ausgabeLesen) {
            HANDLE lesen = nullptr, schreiben = nullptr;
            SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
            if (!CreatePipe(&lesen, &schreiben, &vererbbar, 64 * 1024)) scheitern("Pipe");
            leseEnde = DateiHandle(lesen);
            ausgabe = DateiHandle(schreiben);
            SetHandleInformation(lesen, HANDLE_FLAG_INHERIT, 0);
        } else {
            ausgabe = nullGeraet();
        }
        info.dwFlags |= STARTF_USESTDHANDLES;
        info.hStdInput = eingabe.get();
        info.hStdOutput = ausgabe.get();
        info.hStdError = fehler.get();
    }
    if (art.verborgen) {
        info.dwFlags |= STARTF_USESHOWWINDOW;
        info.wShowWindow = SW_HIDE;
    }
    const std::wstring datei = w(art.datei);
    std::wstring zeile = w(quendrel::befehlszeileBauen(art.name, art.argumente));
    const std::wstring ordner = w(arbeitsOrdner);

    PROCESS_INFORMATION prozess{};
    const LONGLONG beginn = uhr.jetzt();
    if (!CreateProcessW(datei.c_str(), zeile.data(), nullptr, nullptr, art.standardHandles,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | art.flags,
                        const_cast<wchar_t*>(art.umgebung->c_str()), ordner.c_str(), &info,
                        &prozess))
        scheitern("CreateProcessW " + art.datei);
    KernHandle prozessGriff(prozess.hProcess), faden(prozess.hThread);
    if (!AssignProcessToJobObject(job.get(), prozess.hProcess)) {
        TerminateProcess(prozess.hProcess, 1);
        scheitern("AssignProcessToJobObject");
    }
    ResumeThread(prozess.hThread);
    ausgabe.zuruecksetzen();

    Lauf lauf;
    for (;;) {
        DWORD nachricht = 0;
        ULONG_PTR schluessel = 0;
        LPOVERLAPPED daten = nullptr;
        if (!GetQueuedCompletionStatus(port.get(), &nachricht, &schluessel, &daten, 60000))
            scheitern("kein Ende nach einer Minute: " + art.datei);
        if (nachricht == JOB_OBJECT_MSG_NEW_PROCESS) ++lauf.prozesse;
        if ((nachricht == JOB_OBJECT_MSG_EXIT_PROCESS ||
             nachricht == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) &&
            reinterpret_cast<ULONG_PTR>(daten) == prozess.dwProcessId)
            lauf.eigenMs = uhr.ms(beginn, uhr.jetzt());
        if (nachricht == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
    }
    lauf.ms = uhr.ms(beginn, uhr.jetzt());

    if (leseEnde) {
        char puffer[4096];
        DWORD n = 0;
        while (ReadFile(leseEnde.get(), puffer, sizeof puffer, &n, nullptr) && n > 0)
            lauf.ausgabe.append(puffer, n);
    }
    return lauf;
}

double median(std::vector<double> werte) {
    if (werte.empty()) return 0;
    std::sort(werte.begin(), werte.end());
    const std::size_t m = werte.size() / 2;
    return werte.size() % 2 ? werte[m] : (werte[m - 1] + werte[m]) / 2;
}

std::string zahl(double wert, int stellen) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.*f", stellen, wert);
    return puffer;
}

// Every run of one kind: times, and the process count of the last run.
struct Reihe {
    std::vector<double> ms;
    std::vector<double> eigenMs;
    int prozesse = 0;
    double med() const { return median(ms); }
    double eigenMed() const { return median(eigenMs); }
    std::string text() const {
        auto [kleinste, groesste] = std::minmax_element(ms.begin(), ms.end());
        std::string t = zahl(med(), 1) + " ms (" + zahl(*kleinste, 1) + "–" + zahl(*groesste, 1) +
                        ", " + std::to_string(prozesse) +
                        (prozesse == 1 ? " process" : " processes");
        if (prozesse > 1) t += "; itself ended after " + zahl(eigenMed(), 1) + " ms";
        return t + ")";
    }
};

constexpr const char* kUserChoice =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
// Windows 11 keeps the choice here from 24H2 on; the launcher asks it first.
constexpr const char* kUserChoiceLatest =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoiceLatest";
constexpr const char* kProgId = "ChromeHTML";

void standardBrowserSetzen(const std::string& browser) {
    const std::wstring befehl = w("\"" + browser + "\" --single-argument %1");
    const std::wstring progId = w(kProgId);
    if (RegSetKeyValueW(HKEY_CURRENT_USER, w(kUserChoice).c_str(), L"ProgId", REG_SZ,
                        progId.c_str(), static_cast<DWORD>((progId.size() + 1) * 2)) ||
        RegSetKeyValueW(HKEY_CLASSES_ROOT, w(std::string(kProgId) + "\\shell\\open\\command").c_str(),
                        nullptr, REG_SZ, befehl.c_str(),
                        static_cast<DWORD>((befehl.size() + 1) * 2)))
        scheitern("Registry");
}

void standardBrowserEntfernen() {
    RegDeleteTreeW(HKEY_CURRENT_USER, w(kUserChoice).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, w(kUserChoiceLatest).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, w(kProgId).c_str());
}

std::string status(bool erfuellt) { return erfuellt ? "meets" : "misses"; }

int laufen(const std::vector<std::string>& args) {
    if (args.size() < 3) throw std::runtime_error("bench-laeufer QUENDREL.EXE FALLORDNER AUSGABE [RUNDEN]");
    const std::string quendrel = windowsPfad(args[0]);
    const std::string fall = windowsPfad(args[1]);
    const std::string ausgabeDatei = windowsPfad(args[2]);
    const int runden = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 15;
    const int aufwaermen = 2;
    auto in = [&](const std::string& relativ) { return fall + "\\" + relativ; };
    const std::string system = systemOrdner();
    const std::string windows = system.substr(0, system.find_last_of('\\'));

    // Everything runs in one environment but for the installed place.
    std::map<std::string, std::optional<std::string>> aenderungen = {
        {"PATH", in("bin") + ";" + system + ";" + windows},
        {"PATHEXT", ".COM;.EXE;.BAT;.CMD"},
        {"NoDefaultCurrentDirectoryInExePath", std::nullopt},
        {"APPDATA", in("roaming")},
        {"ProgramFiles", in("programme")},
        {"ProgramW6432", in("programme")},
        {"ProgramFiles(x86)", in("programme86")},
    };
    aenderungen["LOCALAPPDATA"] = in("klein\\lokal");
    const std::wstring umgebungKlein = umgebungsBlock(aenderungen);
    aenderungen["LOCALAPPDATA"] = in("gross\\lokal");
    const std::wstring umgebungGross = umgebungsBlock(aenderungen);

    const std::string adresse = "https://quendrel.example/app";
    const std::string browser = in("browser\\Google\\Chrome\\Application\\chrome.exe");
    const std::string profil = in("roaming\\Quendrel\\Profil");
    const Art leer{in("leer.exe"), in("leer.exe"), {}, false, false, false, &umgebungKlein};
    const Art klein{in("klein\\lokal\\Quendrel\\Quendrel.exe"),
                    in("klein\\lokal\\Quendrel\\Quendrel.exe"), {}, false, false, false,
                    &umgebungKlein};
    const Art gross{in("gross\\lokal\\Quendrel\\Quendrel.exe"),
                    in("gross\\lokal\\Quendrel\\Quendrel.exe"), {}, false, false, false,
                    &umgebungGross};
    // The launcher's children, started as the launcher starts them. The newer key is empty in
    // every measure, as on systems before Windows 11 24H2, so the older one is asked too.
    const Art regNeu{system + "\\reg.exe", "reg",
                     {"query", std::string("HKCU\\") + kUserChoiceLatest + "\\ProgId", "/v", "ProgId"},
                     true, true, true, &umgebungKlein};
    const Art reg1{system + "\\reg.exe", "reg",
                   {"query", std::string("HKCU\\") + kUserChoice, "/v", "ProgId"},
                   true, true, true, &umgebungKlein};
    const Art reg2{system + "\\reg.exe", "reg",
                   {"query", std::string("HKCR\\") + kProgId + "\\shell\\open\\command", "/ve"},
                   true, true, true, &umgebungKlein};
    // What a start without a console of its own would cost (not what the launcher does).
    Art regOhneKonsole = reg1;
    regOhneKonsole.flags = CREATE_NO_WINDOW;
    Art regLosgeloest = reg1;
    regLosgeloest.flags = DETACHED_PROCESS;
    const Art rundll32{in("bin\\rundll32.exe"), "rundll32",
                       {"url.dll,FileProtocolHandler", adresse}, false, true, false,
                       &umgebungKlein};
    const Art browserAllein{browser, browser,
                            {"--app=" + adresse, "--user-data-dir=" + profil, "--no-first-run",
                             "--no-default-browser-check", "--window-size=1280,820",
                             "--autoplay-policy=no-user-gesture-required", "--class=Quendrel"},
                            true, true, false, &umgebungKlein};

    for (const auto& datei : {klein.datei, gross.datei, leer.datei, rundll32.datei, browser})
        if (!gibtEs(datei)) throw std::runtime_error("fehlt: " + datei);
    const std::string arbeit = in("arbeit");
    Uhr uhr;

    // Each round runs every kind once, one after the other, so that a slow spell of the machine
    // falls on all of them alike; the first rounds warm caches and are not counted.
    auto reihen = [&](const std::vector<const Art*>& arten) {
        std::vector<Reihe> ergebnis(arten.size());
        for (int runde = 0; runde < aufwaermen + runden; ++runde)
            for (std::size_t i = 0; i < arten.size(); ++i) {
                const Lauf lauf = messen(uhr, *arten[i], arbeit);
                if (runde >= aufwaermen) {
                    ergebnis[i].ms.push_back(lauf.ms);
                    ergebnis[i].eigenMs.push_back(lauf.eigenMs);
                }
                ergebnis[i].prozesse = lauf.prozesse;
            }
        return ergebnis;
    };

    // Nothing to find: no default browser, empty search roots; the launcher ends at rundll32.
    standardBrowserEntfernen();
    if (gibtEs(profil)) RemoveDirectoryW(w(profil).c_str());
    if (quendrel::regWert(messen(uhr, reg1, arbeit).ausgabe) != "")
        throw std::runtime_error("a default browser is still registered");
    const auto ohne =
        reihen({&klein, &leer, &gross, &regNeu, &reg1, &rundll32, &regOhneKonsole, &regLosgeloest});
    for (const auto* art : {&klein, &gross}) {
        const std::string ordner = art->datei.substr(0, art->datei.find_last_of('\\'));
        if (gibtEs(ordner + "\\icon.ico"))
            throw std::runtime_error("the copy at the installed place installed itself: " + ordner);
    }
    if (gibtEs(profil)) throw std::runtime_error("a browser was started with none to find");

    // With a default browser in the older key: three reg runs, then the browser.
    standardBrowserSetzen(browser);
    const std::string progId = quendrel::regWert(messen(uhr, reg1, arbeit).ausgabe);
    const std::string befehl = quendrel::regWert(messen(uhr, reg2, arbeit).ausgabe);
    if (progId != kProgId || quendrel::exeAusBefehl(befehl) != browser)
        throw std::runtime_error("reg does not see the default browser: " + progId + " / " + befehl);
    const auto mit = reihen({&klein, &regNeu, &reg1, &reg2, &browserAllein});
    const bool browserLief = gibtEs(profil);
    standardBrowserEntfernen();
    if (!browserLief) throw std::runtime_error("the launcher did not start the default browser");

    // ---- the table ----
    DateiHandle bild(CreateFileW(w(quendrel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER groesse{};
    if (!bild || !GetFileSizeEx(bild.get(), &groesse)) scheitern(quendrel);
    const double kib = static_cast<double>(groesse.QuadPart) / 1024.0;

    const double r2 = ohne[0].med() / ohne[1].med();
    const double r3 = ohne[2].med() / ohne[0].med();
    // Every row after the launcher's own is one of its child starts.
    double kinder = 0, eigeneKinder = 0;
    for (std::size_t i = 1; i < mit.size(); ++i) {
        kinder += mit[i].med();
        eigeneKinder += mit[i].eigenMed();
    }
    const double r4 = mit[0].med() / kinder;
    // The tail read is the only thing that could grow with the file; beyond a few per cent the
    // difference is no longer noise.
    const double toleranz3 = 0.05;

    std::string t;
    t += "| # | measure | figure | goal | status |\n";
    t += "|---|---|---|---|---|\n";
    t += "| 1 | size of Quendrel.exe, icon inside | " + zahl(kib, 1) + " KiB (" +
         std::to_string(groesse.QuadPart) + " bytes) | ≤ 512 KiB | " + status(kib <= 512) + " |\n";
    t += "| 2 | installed copy, nothing to find, against an empty GUI program | " + zahl(r2, 2) +
         " (" + zahl(ohne[0].med(), 1) + " / " + zahl(ohne[1].med(), 1) + " ms) | ≤ 1.1 | " +
         status(r2 <= 1.1) + " |\n";
    t += "| 3 | the same from a file padded to 1 GiB, against the small file | " + zahl(r3, 2) +
         " (" + zahl(ohne[2].med(), 1) + " / " + zahl(ohne[0].med(), 1) + " ms) | 1.0 (≤ " +
         zahl(1 + toleranz3, 2) + ") | " + status(r3 <= 1 + toleranz3) + " |\n";
    t += "| 4 | full sequence with a default browser, against its child starts alone | " +
         zahl(r4, 2) + " (" + zahl(mit[0].med(), 1) + " / " + zahl(kinder, 1) + " ms) | ≤ 1.1 | " +
         status(r4 <= 1.1) + " |\n";
    t += "\nMedians of " + std::to_string(runden) + " runs each, kinds alternated round by round (" +
         std::to_string(aufwaermen) + " warm-up rounds not counted); min–max in brackets. Every "
         "run, a child's alone too, lasts from CreateProcessW to the end of the last process in "
         "its job: for reg that is its console host, which the launcher does not wait for.\n"
         "Image: " + quendrel + "\n\n";
    t += "Nothing to find (rows 2, 3):\n";
    t += "  launcher, installed copy        " + ohne[0].text() + "\n";
    t += "  launcher, padded to 1 GiB       " + ohne[2].text() + "\n";
    t += "  empty GUI program               " + ohne[1].text() + "\n";
    t += "  its children alone: reg newer   " + ohne[3].text() + "\n";
    t += "                      reg older   " + ohne[4].text() + "\n";
    t += "                      rundll32    " + ohne[5].text() + "  (the empty program)\n";
    t += "  launcher less its children      " +
         zahl(ohne[0].med() - ohne[3].med() - ohne[4].med() - ohne[5].med(), 1) + " ms\n";
    t += "  for comparison, reg query started with CREATE_NO_WINDOW   " + ohne[6].text() + "\n";
    t += "                                    with DETACHED_PROCESS   " + ohne[7].text() + "\n";
    t += "With a default browser (row 4):\n";
    t += "  launcher, installed copy        " + mit[0].text() + "\n";
    t += "  its children alone: reg newer   " + mit[1].text() + "\n";
    t += "                      reg older   " + mit[2].text() + "\n";
    t += "                      reg command " + mit[3].text() + "\n";
    t += "                      browser     " + mit[4].text() + "  (the empty program)\n";
    t += "  launcher less its children      " + zahl(mit[0].med() - kinder, 1) +
         " ms (below zero: the console hosts end while the launcher goes on)\n";
    t += "  by the started processes' own ends, console hosts left out: launcher " +
         zahl(mit[0].eigenMed(), 1) + " ms against its children's " + zahl(eigeneKinder, 1) +
         " ms, ratio " + zahl(mit[0].eigenMed() / eigeneKinder, 2) + "\n";

    DateiHandle datei(CreateFileW(w(ausgabeDatei).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD n = 0;
    if (!datei || !WriteFile(datei.get(), t.data(), static_cast<DWORD>(t.size()), &n, nullptr))
        scheitern(ausgabeDatei);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(quendrel::win::schmal(argv[i]));
    try {
        return laufen(args);
    } catch (const std::exception& e) {
        // No console: the failure goes where the table would have gone, for bench.sh to show.
        if (args.size() >= 3) {
            const std::string text = "benchmark failed: " + std::string(e.what()) + "\n";
            HANDLE h = CreateFileW(w(windowsPfad(args[2]) + ".fehler").c_str(), GENERIC_WRITE, 0,
                                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD n = 0;
            if (h != INVALID_HANDLE_VALUE) {
                WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
                CloseHandle(h);
            }
        }
        return 1;
    }
}
