// The system layer on Win32: starting child programs.
#include <algorithm>
#include <vector>

#include "befehlszeile.h"
#include "handle.h"
#include "systemtext.h"
#include "texte.h"
#include "win32.h"
#include "windows_system.h"

namespace quendrel {

using win::DateiHandle;
using win::KernHandle;

namespace {

// The child's three standard handles, and for a run that collects output, our end of its pipe.
struct Verbindungen {
    DateiHandle eingabe;   // the null device
    DateiHandle ausgabe;   // the null device or the pipe's write end
    DateiHandle fehler;    // the null device
    DateiHandle leseEnde;  // ours; never inherited
};

DateiHandle nullGeraetOeffnen() {
    SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
    return DateiHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &vererbbar, OPEN_EXISTING, 0,
                                   nullptr));
}

Ergebnis<Verbindungen> verbindungenAnlegen(bool mitAusgabe) {
    Verbindungen v;
    v.eingabe = nullGeraetOeffnen();
    v.fehler = nullGeraetOeffnen();
    if (!v.eingabe || !v.fehler) return win::systemFehler("NUL", GetLastError());
    if (!mitAusgabe) {
        v.ausgabe = nullGeraetOeffnen();
        if (!v.ausgabe) return win::systemFehler("NUL", GetLastError());
        return v;
    }
    HANDLE lesen = nullptr, schreiben = nullptr;
    // Room enough that a chatty child rarely waits for our next look at the pipe.
    if (!CreatePipe(&lesen, &schreiben, nullptr, 64 * 1024))
        return win::systemFehler("Pipe", GetLastError());
    v.leseEnde = DateiHandle(lesen);
    v.ausgabe = DateiHandle(schreiben);
    // Only the child's end is inheritable; the handle list below passes nothing else on anyway.
    if (!SetHandleInformation(schreiben, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return win::systemFehler("Pipe", GetLastError());
    return v;
}

// The attribute list that limits inheritance to the handles given; it points into `handles`,
// which must outlive it.
class VererbungsListe {
public:
    bool anlegen(std::vector<HANDLE>& handles) {
        SIZE_T groesse = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &groesse);
        speicher_.resize(groesse);
        liste_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(speicher_.data());
        if (!InitializeProcThreadAttributeList(liste_, 1, 0, &groesse)) {
            liste_ = nullptr;
            return false;
        }
        return UpdateProcThreadAttribute(liste_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         handles.data(), handles.size() * sizeof(HANDLE), nullptr,
                                         nullptr);
    }
    ~VererbungsListe() {
        if (liste_) DeleteProcThreadAttributeList(liste_);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return liste_; }

private:
    std::vector<char> speicher_;
    LPPROC_THREAD_ATTRIBUTE_LIST liste_ = nullptr;
};

struct Kind {
    KernHandle prozess;
    KernHandle faden;
};

Ergebnis<Kind> prozessAnlegen(const std::string& datei, const std::string& befehlszeile,
                              const Start& start, const Verbindungen& v) {
    auto anwendung = win::breit(datei);
    auto zeile = win::breit(befehlszeile);
    if (!anwendung || !zeile) return win::systemFehler(datei, ERROR_INVALID_PARAMETER);

    // The same handle twice in the list is refused by the system.
    std::vector<HANDLE> handles{v.eingabe.get(), v.ausgabe.get(), v.fehler.get()};
    std::sort(handles.begin(), handles.end());
    handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
    VererbungsListe liste;
    if (!liste.anlegen(handles)) return win::systemFehler(datei, GetLastError());

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = v.eingabe.get();
    info.StartupInfo.hStdOutput = v.ausgabe.get();
    info.StartupInfo.hStdError = v.fehler.get();
    if (start.verborgen) {
        info.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        info.StartupInfo.wShowWindow = SW_HIDE;
    }
    info.lpAttributeList = liste.get();

    PROCESS_INFORMATION prozess{};
    if (!CreateProcessW(anwendung->c_str(), zeile->data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &info.StartupInfo,
                        &prozess))
        return win::systemFehler(datei, GetLastError());
    return Kind{KernHandle(prozess.hProcess), KernHandle(prozess.hThread)};
}

// Takes what the pipe holds right now; false once no writer is left or reading fails.
bool verfuegbaresLesen(HANDLE pipe, Bytes& ausgabe) {
    for (;;) {
        DWORD verfuegbar = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &verfuegbar, nullptr)) return false;
        if (verfuegbar == 0) return true;
        char stueck[16 * 1024];
        DWORD gelesen = 0;
        if (!ReadFile(pipe, stueck, std::min<DWORD>(verfuegbar, sizeof stueck), &gelesen, nullptr))
            return false;
        ausgabe.append(stueck, gelesen);
    }
}

// Reads while the child runs, so that a full pipe never stalls it. The end of the output is the
// end of the child, not the end of the pipe: a grandchild (Wine's helpers, a browser the child
// started) may hold the write end open long after the child is gone.
Bytes ausgabeSammeln(HANDLE prozess, HANDLE pipe) {
    Bytes ausgabe;
    bool offen = true;
    while (WaitForSingleObject(prozess, offen ? 5 : INFINITE) == WAIT_TIMEOUT)
        offen = verfuegbaresLesen(pipe, ausgabe);
    if (offen) verfuegbaresLesen(pipe, ausgabe);
    return ausgabe;
}

}  // namespace

Ergebnis<Bytes> WindowsSystem::starten(const Start& start) {
    // The child would see only the text before a zero: a different program or argument.
    auto hatNull = [](const std::string& t) { return t.find('\0') != std::string::npos; };
    if (hatNull(start.programm) ||
        std::any_of(start.argumente.begin(), start.argumente.end(), hatNull))
        return Fehler{start.programm + ": " + kNullzeichen};
    auto datei = programmFinden(*this, start.programm);
    if (!datei) return datei.fehlerWert();
    auto verbindungen = verbindungenAnlegen(start.warten == Warten::mitAusgabe);
    if (!verbindungen) return verbindungen.fehlerWert();
    Verbindungen& v = *verbindungen;

    auto angelegt =
        prozessAnlegen(*datei, befehlszeileBauen(start.programm, start.argumente), start, v);
    if (!angelegt) return angelegt.fehlerWert();
    Kind& kind = *angelegt;
    // Only the child may hold its ends now, so that the pipe breaks when the last writer is gone.
    v.eingabe.zuruecksetzen();
    v.ausgabe.zuruecksetzen();
    v.fehler.zuruecksetzen();
    kind.faden.zuruecksetzen();

    switch (start.warten) {
        case Warten::nicht: return Bytes();
        case Warten::bisEnde: WaitForSingleObject(kind.prozess.get(), INFINITE); return Bytes();
        case Warten::mitAusgabe: return ausgabeSammeln(kind.prozess.get(), v.leseEnde.get());
    }
    return Bytes();
}

}  // namespace quendrel
