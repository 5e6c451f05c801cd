#include "lauf.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <stdexcept>

#include "boxen.h"
#include "handle.h"
#include "prozesse.h"
#include "text.h"

namespace quendrel::e2e {

namespace {

// The job holds the program and all it starts, so that the run ends only when the last of them
// has ended, and nothing outlives the case. Without a job only the program itself is waited for.
win::KernHandle jobAnlegen() {
    win::KernHandle job(CreateJobObjectW(nullptr, nullptr));
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
        grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &grenzen,
                                sizeof grenzen);
    }
    return job;
}

bool jobLeer(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   nullptr))
        return true;
    return info.ActiveProcesses == 0;
}

// The peak working set so far. The system keeps it as a high-water mark; under Wine it can be
// read only while the process lives, so the waiting reads it as it goes.
std::uint64_t arbeitsspeicherSpitze(HANDLE prozess) {
    PROCESS_MEMORY_COUNTERS zaehler{};
    zaehler.cb = sizeof zaehler;
    if (!K32GetProcessMemoryInfo(prozess, &zaehler, sizeof zaehler)) return 0;
    return zaehler.PeakWorkingSetSize;
}

// Waits up to `grenze` for the process's end, sampling its peak on the way; true when it ended.
bool abwartenUndMessen(HANDLE prozess, std::chrono::milliseconds grenze, std::uint64_t& spitze) {
    const auto ende = std::chrono::steady_clock::now() + grenze;
    bool beendet = false;
    while (!beendet && std::chrono::steady_clock::now() < ende) {
        spitze = std::max(spitze, arbeitsspeicherSpitze(prozess));
        beendet = WaitForSingleObject(prozess, 10) == WAIT_OBJECT_0;
    }
    spitze = std::max(spitze, arbeitsspeicherSpitze(prozess));  // Windows still tells after the end
    return beendet;
}

std::vector<Ereignis> nurArt(const std::vector<Ereignis>& ereignisse, Ereignis::Art art) {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == art) aus.push_back(e);
    return aus;
}

}  // namespace

bool Ereignis::versteckt() const {
    return (startFlags & STARTF_USESHOWWINDOW) != 0 && fensterZustand == SW_HIDE;
}

std::vector<Ereignis> Lauf::starts() const { return nurArt(ereignisse, Ereignis::Art::start); }

std::vector<Ereignis> Lauf::starts(std::string_view name) const {
    std::vector<Ereignis> aus;
    for (const auto& e : starts())
        if (e.name == text::klein(name)) aus.push_back(e);
    return aus;
}

std::vector<Ereignis> Lauf::boxen() const { return nurArt(ereignisse, Ereignis::Art::box); }

std::string Lauf::bericht() const {
    std::string text = beendet ? "Exit-Code " + std::to_string(exitCode) : "Zeit ueberschritten";
    text += ", Protokoll:\n";
    for (const auto& e : ereignisse) text += "  " + e.roh + "\n";
    return text;
}

namespace {

// Waits for the program, then for the rest of the job, within the one limit; what still runs
// after it is killed.
void abwarten(HANDLE job, const stuetze::Prozess& prozess, std::chrono::milliseconds grenze,
              Lauf& lauf) {
    const auto ende = std::chrono::steady_clock::now() + grenze;
    lauf.beendet = abwartenUndMessen(prozess.prozess.get(), grenze, lauf.spitzeArbeitsspeicher);
    while (lauf.beendet && job && !jobLeer(job)) {
        if (std::chrono::steady_clock::now() > ende) {
            lauf.beendet = false;
            break;
        }
        Sleep(10);
    }
    if (!lauf.beendet) {
        if (job) TerminateJobObject(job, 1);
        TerminateProcess(prozess.prozess.get(), 1);
        stuetze::endeAbwarten(prozess.prozess, std::chrono::seconds(5));
    }
}

}  // namespace

Lauf laufen(const Laufangaben& angaben) {
    const win::KernHandle job = jobAnlegen();
    // A console stand-in started directly gets a console of its own rather than the harness's.
    auto gestartet = stuetze::prozessStarten({
        .programm = angaben.programm,
        .befehlszeile = angaben.befehlszeile,
        .flags = CREATE_SUSPENDED | CREATE_NO_WINDOW,
        .umgebung = stuetze::umgebungsBlock(angaben.umgebung),
        .ordner = angaben.ordner,
    });
    if (!gestartet) throw std::runtime_error("CreateProcessW " + gestartet.fehler());
    const stuetze::Prozess prozess = std::move(gestartet).wert();
    // The job the program runs in; null when it could not be put into one.
    const HANDLE jobDesProgramms =
        job && AssignProcessToJobObject(job.get(), prozess.prozess.get()) ? job.get() : nullptr;

    Lauf lauf;
    {
        BoxWaechter waechter(jobDesProgramms, prozess.kennung, angaben.aufzeichnung);
        ResumeThread(prozess.faden.get());
        abwarten(jobDesProgramms, prozess, angaben.grenze, lauf);
    }
    DWORD code = 0;
    GetExitCodeProcess(prozess.prozess.get(), &code);
    lauf.exitCode = code;
    return lauf;
}

}  // namespace quendrel::e2e
