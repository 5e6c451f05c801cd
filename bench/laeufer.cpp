// The benchmark's runner, on the Windows side: starts the launcher, the empty program and the
// launcher's child programs alone, each the same way, and times each start from CreateProcessW to
// the end of the last process it led to (a job holds them all, so a child's children count too).
// Writes the table to a file; bench/bench.sh prepares the case folder and prints the table.
//
//   bench-laeufer QUENDREL.EXE CASE-FOLDER OUTPUT [ROUNDS]
//
// The case folder, prepared by bench.sh:
//   small\local\Quendrel\Quendrel.exe   the installed copy with its tail block
//   padded\local\Quendrel\Quendrel.exe  the same, padded to 1 GiB before the tail block
//   bin\rundll32.exe                    the empty program, first on PATH
//   browser\Google\Chrome\Application\chrome.exe   the empty program as the default browser
//   empty.exe                           the empty program, the yardstick
//   roaming\, programs\, programs86\, work\   APPDATA, empty search roots, current folder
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
#include "dateien.h"
#include "fehler.h"
#include "handle.h"
#include "pfad.h"
#include "pfade.h"
#include "reg_datei.h"
#include "systemtext.h"
#include "umgebung.h"
#include "win32.h"

namespace {

using quendrel::stuetze::gibtEs;
using quendrel::stuetze::scheitern;
using quendrel::stuetze::w;
using quendrel::stuetze::windowsPfad;
using quendrel::win::DateiHandle;
using quendrel::win::KernHandle;

// One kind of start, as the launcher, or the launcher for its child, would make it.
struct Art {
    std::string datei;  // the program file
    std::string name;   // argv[0] as the command line gives it
    std::vector<std::string> argumente = {};
    bool verborgen = false;        // STARTF_USESHOWWINDOW with SW_HIDE
    bool standardHandles = false;  // NUL for all three
    const std::wstring* umgebung = nullptr;
    DWORD flags = 0;  // further creation flags
};

struct Lauf {
    double ms = 0;       // until the job was empty
    double eigenMs = 0;  // until the started process itself had ended
    int prozesse = 0;    // processes the job saw, the started one included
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

// A job that kills what is left in it when it closes, and the port that reports its processes.
struct Job {
    KernHandle job;
    KernHandle port;
};

Job jobAnlegen() {
    Job j{KernHandle(CreateJobObjectW(nullptr, nullptr)),
          KernHandle(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1))};
    if (!j.job || !j.port) scheitern("job");
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT verbindung{j.job.get(), j.port.get()};
    if (!SetInformationJobObject(j.job.get(), JobObjectAssociateCompletionPortInformation,
                                 &verbindung, sizeof verbindung))
        scheitern("job port");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
    grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(j.job.get(), JobObjectExtendedLimitInformation, &grenzen,
                            sizeof grenzen);
    return j;
}

// The child's standard handles: the null device for all three, as the launcher gives them.
struct Verbindungen {
    DateiHandle eingabe, ausgabe, fehler;
};

Verbindungen verbindungenAnlegen() { return {nullGeraet(), nullGeraet(), nullGeraet()}; }

// Waits for the job to empty; counts its processes and notes when the started one ended.
void aufLeerenJobWarten(const Uhr& uhr, const Job& job, DWORD prozessId, LONGLONG beginn,
                        const std::string& datei, Lauf& lauf) {
    for (;;) {
        DWORD nachricht = 0;
        ULONG_PTR schluessel = 0;
        LPOVERLAPPED daten = nullptr;
        if (!GetQueuedCompletionStatus(job.port.get(), &nachricht, &schluessel, &daten, 60000))
            scheitern("no end after a minute: " + datei);
        if (nachricht == JOB_OBJECT_MSG_NEW_PROCESS) ++lauf.prozesse;
        if ((nachricht == JOB_OBJECT_MSG_EXIT_PROCESS ||
             nachricht == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) &&
            reinterpret_cast<ULONG_PTR>(daten) == prozessId)
            lauf.eigenMs = uhr.ms(beginn, uhr.jetzt());
        if (nachricht == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) return;
    }
}

// Starts and waits for the job to empty: the started process and all it started have ended.
// A start of its own rather than stuetze::prozessStarten: the clock starts right before
// CreateProcessW, the child is held suspended until it is in the job, and it gets standard
// handles of the measure's choosing (NUL) instead of this process's.
Lauf messen(const Uhr& uhr, const Art& art, const std::string& arbeitsOrdner) {
    const Job job = jobAnlegen();
    Verbindungen verbindungen;
    STARTUPINFOW info{};
    info.cb = sizeof info;
    if (art.standardHandles) {
        verbindungen = verbindungenAnlegen();
        info.dwFlags |= STARTF_USESTDHANDLES;
        info.hStdInput = verbindungen.eingabe.get();
        info.hStdOutput = verbindungen.ausgabe.get();
        info.hStdError = verbindungen.fehler.get();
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
    if (!AssignProcessToJobObject(job.job.get(), prozess.hProcess)) {
        TerminateProcess(prozess.hProcess, 1);
        scheitern("AssignProcessToJobObject");
    }
    ResumeThread(prozess.hThread);

    Lauf lauf;
    aufLeerenJobWarten(uhr, job, prozess.dwProcessId, beginn, art.datei, lauf);
    lauf.ms = uhr.ms(beginn, uhr.jetzt());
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

constexpr int kAufwaermen = 2;

// The kinds measured together, in the order each round runs them.
using Arten = std::vector<std::pair<std::string, const Art*>>;
using Reihen = std::map<std::string, Reihe>;

// Each round runs every kind once, one after the other, so that a slow spell of the machine falls
// on all of them alike; the first rounds warm caches and are not counted.
Reihen reihenMessen(const Uhr& uhr, const Arten& arten, int runden, const std::string& arbeit) {
    Reihen ergebnis;
    for (int runde = 0; runde < kAufwaermen + runden; ++runde)
        for (const auto& [name, art] : arten) {
            const Lauf lauf = messen(uhr, *art, arbeit);
            Reihe& reihe = ergebnis[name];
            if (runde >= kAufwaermen) {
                reihe.ms.push_back(lauf.ms);
                reihe.eigenMs.push_back(lauf.eigenMs);
            }
            reihe.prozesse = lauf.prozesse;
        }
    return ergebnis;
}

constexpr const char* kHttps =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https";
constexpr const char* kUserChoice =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
// Windows 11 keeps the choice here from 24H2 on; the launcher reads it first.
constexpr const char* kUserChoiceLatest =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoiceLatest";
constexpr const char* kProgId = "ChromeHTML";

void standardBrowserSetzen(const std::string& browser) {
    const std::wstring befehl = w("\"" + browser + "\" --single-argument %1");
    const std::wstring progId = w(kProgId);
    if (RegSetKeyValueW(HKEY_CURRENT_USER, w(kUserChoice).c_str(), L"ProgId", REG_SZ,
                        progId.c_str(), static_cast<DWORD>((progId.size() + 1) * 2)) ||
        RegSetKeyValueW(HKEY_CLASSES_ROOT,
                        w(std::string(kProgId) + "\\shell\\open\\command").c_str(), nullptr, REG_SZ,
                        befehl.c_str(), static_cast<DWORD>((befehl.size() + 1) * 2)))
        scheitern("Registry");
}

void standardBrowserEntfernen() {
    RegDeleteTreeW(HKEY_CURRENT_USER, w(kUserChoice).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, w(kUserChoiceLatest).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, w(kProgId).c_str());
}

// Every start the benchmark makes, set up once from the case folder.
struct Starts {
    Starts() = default;
    Starts(const Starts&) = delete;
    Starts& operator=(const Starts&) = delete;
    std::wstring umgebungKlein, umgebungGross;
    std::string browser, profil;
    Art leer, klein, gross;
    std::string exportDatei;  // where the runner's own reg runs export to
    Art regWahl, regBefehl, regOhneKonsole, regLosgeloest;
    Art rundll32, browserAllein;
};

// Everything runs in one environment but for the installed place.
std::wstring umgebungFuer(const std::string& fall, const std::string& lokal) {
    const std::string system = quendrel::stuetze::systemOrdner();
    const std::string windows = quendrel::pfad::ordner(system);
    return quendrel::stuetze::umgebungsBlock({
        {"PATH", fall + "\\bin;" + system + ";" + windows},
        {"PATHEXT", ".COM;.EXE;.BAT;.CMD"},
        {"NoDefaultCurrentDirectoryInExePath", std::nullopt},
        {"APPDATA", fall + "\\roaming"},
        {"ProgramFiles", fall + "\\programs"},
        {"ProgramW6432", fall + "\\programs"},
        {"ProgramFiles(x86)", fall + "\\programs86"},
        {"LOCALAPPDATA", fall + "\\" + lokal},
    });
}

// The Art of every start points at the environment in `s`, so `s` is filled in place.
void startsAnlegen(Starts& s, const std::string& fall) {
    auto in = [&](const std::string& relativ) { return fall + "\\" + relativ; };
    const std::string reg = quendrel::stuetze::systemOrdner() + "\\reg.exe";
    const std::string adresse = "https://quendrel.example/app";
    s.umgebungKlein = umgebungFuer(fall, "small\\local");
    s.umgebungGross = umgebungFuer(fall, "padded\\local");
    s.browser = in("browser\\Google\\Chrome\\Application\\chrome.exe");
    s.profil = in("roaming\\Quendrel\\Profil");
    const std::wstring* klein = &s.umgebungKlein;

    s.leer = {.datei = in("empty.exe"), .name = in("empty.exe"), .umgebung = klein};
    const std::string installiert = in("small\\local\\Quendrel\\Quendrel.exe");
    s.klein = {.datei = installiert, .name = installiert, .umgebung = klein};
    const std::string gepolstert = in("padded\\local\\Quendrel\\Quendrel.exe");
    s.gross = {.datei = gepolstert, .name = gepolstert, .umgebung = &s.umgebungGross};
    // The launcher's children, started as the launcher starts them: hidden, waited for, with
    // no output read, each exporting into a file.
    s.exportDatei = in("work\\bench.reg");
    auto regExport = [&](const std::string& schluessel) {
        return Art{.datei = reg,
                   .name = "reg",
                   .argumente = {"export", schluessel, s.exportDatei, "/y"},
                   .verborgen = true,
                   .standardHandles = true,
                   .umgebung = klein};
    };
    s.regWahl = regExport(std::string("HKEY_CURRENT_USER\\") + kHttps);
    s.regBefehl =
        regExport(std::string("HKEY_CLASSES_ROOT\\") + kProgId + "\\shell\\open\\command");
    // What a start without a console of its own would cost (not what the launcher does).
    s.regOhneKonsole = s.regWahl;
    s.regOhneKonsole.flags = CREATE_NO_WINDOW;
    s.regLosgeloest = s.regWahl;
    s.regLosgeloest.flags = DETACHED_PROCESS;
    s.rundll32 = {.datei = in("bin\\rundll32.exe"),
                  .name = "rundll32",
                  .argumente = {"url.dll,FileProtocolHandler", adresse},
                  .standardHandles = true,
                  .umgebung = klein};
    s.browserAllein = {
        .datei = s.browser,
        .name = s.browser,
        .argumente = {"--app=" + adresse, "--user-data-dir=" + s.profil, "--no-first-run",
                      "--no-default-browser-check", "--window-size=1280,820",
                      "--autoplay-policy=no-user-gesture-required", "--class=Quendrel"},
        .verborgen = true,
        .standardHandles = true,
        .umgebung = klein};
}

// The string values the run exported, read as the launcher reads them.
std::vector<quendrel::RegWert> exportiert(const Uhr& uhr, const Starts& s, const Art& art,
                                          const std::string& arbeit) {
    if (auto alt = quendrel::stuetze::dateiSchreiben(s.exportDatei, ""); !alt)
        throw std::runtime_error(alt.fehler());
    messen(uhr, art, arbeit);
    auto inhalt = quendrel::stuetze::dateiLesen(s.exportDatei);
    if (!inhalt) throw std::runtime_error(inhalt.fehler());
    const auto text = quendrel::ausUtf16Datei(*inhalt);
    return text ? quendrel::regDateiLesen(*text) : std::vector<quendrel::RegWert>{};
}

std::string progIdLesen(const std::vector<quendrel::RegWert>& werte, const char* unter) {
    return quendrel::regZeichenkette(werte, std::string("HKEY_CURRENT_USER\\") + unter, "ProgId");
}

// The two situations, each measured as a whole.
struct Messwerte {
    Reihen ohne;  // nothing to find: no default browser, empty search roots
    Reihen mit;   // a default browser in the older key
};

// Nothing to find: no default browser, empty search roots; the launcher ends at rundll32.
Reihen ohneBrowserMessen(const Uhr& uhr, const Starts& s, int runden, const std::string& arbeit) {
    standardBrowserEntfernen();
    if (gibtEs(s.profil)) RemoveDirectoryW(w(s.profil).c_str());
    const auto wahl = exportiert(uhr, s, s.regWahl, arbeit);
    if (!progIdLesen(wahl, kUserChoice).empty() ||
        !progIdLesen(wahl, (std::string(kUserChoiceLatest) + "\\ProgId").c_str()).empty())
        throw std::runtime_error("a default browser is still registered");
    Reihen reihen = reihenMessen(uhr,
                                 {{"launcher", &s.klein},
                                  {"leer", &s.leer},
                                  {"gepolstert", &s.gross},
                                  {"reg Wahl", &s.regWahl},
                                  {"rundll32", &s.rundll32},
                                  {"reg ohne Konsole", &s.regOhneKonsole},
                                  {"reg losgeloest", &s.regLosgeloest}},
                                 runden, arbeit);
    for (const Art* art : {&s.klein, &s.gross}) {
        const std::string ordner = quendrel::pfad::ordner(art->datei);
        if (gibtEs(ordner + "\\icon.ico"))
            throw std::runtime_error("the copy at the installed place installed itself: " + ordner);
    }
    if (gibtEs(s.profil)) throw std::runtime_error("a browser was started with none to find");
    return reihen;
}

// With a default browser in the older key: two reg runs, then the browser.
Reihen mitBrowserMessen(const Uhr& uhr, const Starts& s, int runden, const std::string& arbeit) {
    standardBrowserSetzen(s.browser);
    const std::string progId = progIdLesen(exportiert(uhr, s, s.regWahl, arbeit), kUserChoice);
    const std::string befehl = quendrel::regZeichenkette(
        exportiert(uhr, s, s.regBefehl, arbeit),
        std::string("HKEY_CLASSES_ROOT\\") + kProgId + "\\shell\\open\\command", "");
    if (progId != kProgId || quendrel::exeAusBefehl(befehl) != s.browser)
        throw std::runtime_error("reg does not see the default browser: " + progId + " / " +
                                 befehl);
    Reihen reihen = reihenMessen(uhr,
                                 {{"launcher", &s.klein},
                                  {"reg Wahl", &s.regWahl},
                                  {"reg Befehl", &s.regBefehl},
                                  {"browser", &s.browserAllein}},
                                 runden, arbeit);
    const bool browserLief = gibtEs(s.profil);
    standardBrowserEntfernen();
    if (!browserLief) throw std::runtime_error("the launcher did not start the default browser");
    return reihen;
}

// The medians of the named series, added up.
double summe(const Reihen& reihen, const std::vector<std::string>& namen,
             double (Reihe::*median)() const = &Reihe::med) {
    double ergebnis = 0;
    for (const auto& name : namen) ergebnis += (reihen.at(name).*median)();
    return ergebnis;
}

// The launcher's children in each situation, as they were measured alone.
const std::vector<std::string> kKinderOhne = {"reg Wahl", "rundll32"};
const std::vector<std::string> kKinderMit = {"reg Wahl", "reg Befehl", "browser"};

// A timed row of the table: the median of one start against the medians of what it is compared
// with, added up.
struct Mass {
    std::string name;
    Reihen Messwerte::*lage;             // the situation both are measured in
    std::string gemessen;                // the series of the start the row is about
    std::vector<std::string> vergleich;  // the series it is held against
    double grenze;                       // the highest ratio that meets the goal
    std::string ziel;                    // the goal as the table states it; "" for a mere figure
};

// The tail read is the only thing that could grow with the file; beyond a few per cent the
// difference is no longer noise.
constexpr double kToleranzGepolstert = 0.05;

const std::vector<Mass>& masse() {
    static const std::vector<Mass> tabelle = {
        // Mostly the cost of the child starts (reg's console host above all): a figure to watch,
        // the goal is row 5's.
        {"installed copy, nothing to find, against an empty GUI program",
         &Messwerte::ohne,
         "launcher",
         {"leer"},
         0,
         ""},
        {"the same from a file padded to 1 GiB, against the small file",
         &Messwerte::ohne,
         "gepolstert",
         {"launcher"},
         1 + kToleranzGepolstert,
         "1.0 (≤ " + zahl(1 + kToleranzGepolstert, 2) + ")"},
        {"full sequence with a default browser, against its child starts alone", &Messwerte::mit,
         "launcher", kKinderMit, 1.1, "≤ 1.1"},
        {"installed copy, nothing to find, against its child starts alone", &Messwerte::ohne,
         "launcher", kKinderOhne, 1.1, "≤ 1.1"},
    };
    return tabelle;
}

std::string status(bool erfuellt) { return erfuellt ? "meets" : "misses"; }

std::string tabellenZeile(std::size_t nummer, const std::string& name, const std::string& wert,
                          const std::string& ziel, const std::string& stand) {
    return "| " + std::to_string(nummer) + " | " + name + " | " + wert + " | " + ziel + " | " +
           stand + " |\n";
}

LONGLONG dateiGroesse(const std::string& pfad) {
    DateiHandle bild(CreateFileW(w(pfad).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER groesse{};
    if (!bild || !GetFileSizeEx(bild.get(), &groesse)) scheitern(pfad);
    return groesse.QuadPart;
}

std::string tabelle(const Messwerte& m, LONGLONG bytes) {
    const double kib = static_cast<double>(bytes) / 1024.0;
    std::string t;
    t += "| # | measure | figure | goal | status |\n";
    t += "|---|---|---|---|---|\n";
    t += tabellenZeile(1, "size of Quendrel.exe, icon inside",
                       zahl(kib, 1) + " KiB (" + std::to_string(bytes) + " bytes)", "≤ 512 KiB",
                       status(kib <= 512));
    std::size_t nummer = 2;
    for (const Mass& mass : masse()) {
        const Reihen& reihen = m.*mass.lage;
        const double gemessen = reihen.at(mass.gemessen).med();
        const double vergleich = summe(reihen, mass.vergleich);
        const double verhaeltnis = gemessen / vergleich;
        t += tabellenZeile(
            nummer++, mass.name,
            zahl(verhaeltnis, 2) + " (" + zahl(gemessen, 1) + " / " + zahl(vergleich, 1) + " ms)",
            mass.ziel.empty() ? "—" : mass.ziel,
            mass.ziel.empty() ? "figure" : status(verhaeltnis <= mass.grenze));
    }
    return t;
}

// The launcher against its children by the started processes' own ends, console hosts left out.
std::string eigeneEnden(const Reihen& reihen, const std::vector<std::string>& kinder) {
    const double eigen = reihen.at("launcher").eigenMed();
    const double eigeneKinder = summe(reihen, kinder, &Reihe::eigenMed);
    return "  by the started processes' own ends, console hosts left out: launcher " +
           zahl(eigen, 1) + " ms against its children's " + zahl(eigeneKinder, 1) + " ms, ratio " +
           zahl(eigen / eigeneKinder, 2) + "\n";
}

// What the table's figures are made of, series by series.
std::string einzelheiten(const Messwerte& m, int runden, const std::string& bild) {
    const auto& ohne = m.ohne;
    const auto& mit = m.mit;
    auto reihe = [](const Reihen& r, const char* name) { return r.at(name).text(); };
    std::string t;
    t += "\nMedians of " + std::to_string(runden) +
         " runs each, kinds alternated round by round (" + std::to_string(kAufwaermen) +
         " warm-up rounds not counted); min–max in brackets. Every "
         "run, a child's alone too, lasts from CreateProcessW to the end of the last process in "
         "its job: for reg that is its console host, which the launcher does not wait for.\n"
         "Image: " +
         bild + "\n\n";
    t += "Nothing to find (rows 2, 3, 5):\n";
    t += "  launcher, installed copy        " + reihe(ohne, "launcher") + "\n";
    t += "  launcher, padded to 1 GiB       " + reihe(ohne, "gepolstert") + "\n";
    t += "  empty GUI program               " + reihe(ohne, "leer") + "\n";
    t += "  its children alone: reg choice  " + reihe(ohne, "reg Wahl") + "\n";
    t += "                      rundll32    " + reihe(ohne, "rundll32") + "  (the empty program)\n";
    t += "  launcher less its children      " +
         zahl(ohne.at("launcher").med() - summe(ohne, kKinderOhne), 1) + " ms\n";
    t += "  for comparison, reg export started with CREATE_NO_WINDOW   " +
         reihe(ohne, "reg ohne Konsole") + "\n";
    t += "                                     with DETACHED_PROCESS   " +
         reihe(ohne, "reg losgeloest") + "\n";
    t += "With a default browser (row 4):\n";
    t += "  launcher, installed copy        " + reihe(mit, "launcher") + "\n";
    t += "  its children alone: reg choice  " + reihe(mit, "reg Wahl") + "\n";
    t += "                      reg command " + reihe(mit, "reg Befehl") + "\n";
    t += "                      browser     " + reihe(mit, "browser") + "  (the empty program)\n";
    t += "  launcher less its children      " +
         zahl(mit.at("launcher").med() - summe(mit, kKinderMit), 1) +
         " ms (below zero: the console hosts end while the launcher goes on)\n";
    t += eigeneEnden(mit, kKinderMit);
    t += "Nothing to find (row 5):\n" + eigeneEnden(ohne, kKinderOhne);
    return t;
}

void schreiben(const std::string& pfad, const std::string& inhalt) {
    auto geschrieben = quendrel::stuetze::dateiSchreiben(pfad, inhalt);
    if (!geschrieben) throw std::runtime_error(geschrieben.fehler());
}

int laufen(const std::vector<std::string>& args) {
    if (args.size() < 3)
        throw std::runtime_error("bench-laeufer QUENDREL.EXE CASE-FOLDER OUTPUT [ROUNDS]");
    const std::string bild = windowsPfad(args[0]);
    const std::string fall = windowsPfad(args[1]);
    const std::string ausgabeDatei = windowsPfad(args[2]);
    const int runden = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 15;

    Starts s;
    startsAnlegen(s, fall);
    for (const auto& datei :
         {s.klein.datei, s.gross.datei, s.leer.datei, s.rundll32.datei, s.browser})
        if (!gibtEs(datei)) throw std::runtime_error("missing: " + datei);
    const std::string arbeit = fall + "\\work";
    const Uhr uhr;

    Messwerte m;
    m.ohne = ohneBrowserMessen(uhr, s, runden, arbeit);
    m.mit = mitBrowserMessen(uhr, s, runden, arbeit);
    schreiben(ausgabeDatei, tabelle(m, dateiGroesse(bild)) + einzelheiten(m, runden, bild));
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
            auto geschrieben = quendrel::stuetze::dateiSchreiben(
                windowsPfad(args[2]) + ".failed",
                "benchmark failed: " + std::string(e.what()) + "\n");
            (void)geschrieben;  // nowhere left to tell
        }
        return 1;
    }
}
