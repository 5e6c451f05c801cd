// The system layer on Win32: paths, files, folders, the environment, the message box and the
// temporary folder.
// Child-program starts are in prozess.cpp.
#include "windows_system.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "bibliothek.h"
#include "handle.h"
#include "pfad.h"
#include "systemtext.h"
#include "win32.h"

#include <winioctl.h>  // FSCTL_GET_REPARSE_POINT, left out by WIN32_LEAN_AND_MEAN

namespace quendrel {

using win::breit;
using win::DateiHandle;
using win::funktionHolen;
using win::schmal;
using win::systemFehler;

namespace {

// No path may exceed this many UTF-16 units, even with the \\?\ prefix.
constexpr DWORD kLaengsterPfad = 32768;

// For an API that writes into a buffer and, when it is too small, either truncates (returning the
// size given) or returns the size it needs: grow until the whole text fits.
template <class Holen>
std::wstring wachsendHolen(Holen holen) {
    std::wstring puffer(256, L'\0');
    for (;;) {
        DWORD n = holen(puffer.data(), static_cast<DWORD>(puffer.size()));
        if (n == 0) return {};
        if (n < puffer.size()) {
            puffer.resize(n);
            return puffer;
        }
        if (puffer.size() >= 2 * kLaengsterPfad) return {};
        puffer.resize(std::max<std::size_t>(n + 1, puffer.size() * 2));
    }
}

DateiHandle oeffnenZumLesen(const std::wstring& pfad) {
    // Others may hold the file open in any way: the own running program, a virus scanner.
    return DateiHandle(CreateFileW(pfad.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// Opens file or folder without asking for access to its content, following links.
DateiHandle oeffnenZumAnsehen(const std::wstring& pfad) {
    return DateiHandle(CreateFileW(pfad.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Reads until the end of the file, the first failure or the first byte beyond `hoechstens`;
// reports whether the end was reached within the limit.
bool bisZumEndeLesen(HANDLE datei, Bytes& inhalt, std::uint64_t hoechstens) {
    char stueck[64 * 1024];
    for (;;) {
        DWORD gelesen = 0;
        if (!ReadFile(datei, stueck, sizeof stueck, &gelesen, nullptr)) return false;
        if (gelesen == 0) return true;
        inhalt.append(stueck, gelesen);
        if (inhalt.size() > hoechstens) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
    }
}

// Writes all the bytes, in calls that each stay within what one WriteFile takes.
bool allesSchreiben(HANDLE datei, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD stueck = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD n = 0;
        if (!WriteFile(datei, bytes.data(), stueck, &n, nullptr) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

struct OffeneDatei {
    DateiHandle datei;
    std::uint64_t groesse = 0;  // at the opening
};

Ergebnis<OffeneDatei> mitGroesseOeffnen(const std::string& pfad) {
    auto weit = breit(pfad);
    if (!weit) return systemFehler(pfad, ERROR_INVALID_NAME);
    OffeneDatei offen{oeffnenZumLesen(*weit)};
    if (!offen.datei) return systemFehler(pfad, GetLastError());
    LARGE_INTEGER groesse{};
    if (!GetFileSizeEx(offen.datei.get(), &groesse)) return systemFehler(pfad, GetLastError());
    offen.groesse = static_cast<std::uint64_t>(groesse.QuadPart);
    return offen;
}

class WindowsLeseDatei final : public LeseDatei {
public:
    WindowsLeseDatei(DateiHandle datei, std::uint64_t groesse, std::string pfad)
        : datei_(std::move(datei)), groesse_(groesse), pfad_(std::move(pfad)) {}

    std::uint64_t groesse() const override { return groesse_; }

    Ergebnis<std::size_t> lesen(char* puffer, std::size_t hoechstens) override {
        const DWORD stueck = static_cast<DWORD>(std::min<std::size_t>(hoechstens, 1u << 30));
        DWORD gelesen = 0;
        if (!ReadFile(datei_.get(), puffer, stueck, &gelesen, nullptr))
            return systemFehler(pfad_, GetLastError());
        return std::size_t{gelesen};
    }

private:
    DateiHandle datei_;
    std::uint64_t groesse_;
    std::string pfad_;
};

class WindowsSchreibDatei final : public SchreibDatei {
public:
    WindowsSchreibDatei(DateiHandle datei, std::string pfad)
        : datei_(std::move(datei)), pfad_(std::move(pfad)) {}

    Ergebnis<void> schreiben(std::string_view stueck) override {
        if (!allesSchreiben(datei_.get(), stueck)) return systemFehler(pfad_, GetLastError());
        return {};
    }

    Ergebnis<void> sichern() override {
        if (!FlushFileBuffers(datei_.get())) return systemFehler(pfad_, GetLastError());
        return {};
    }

private:
    DateiHandle datei_;
    std::string pfad_;
};

// ---- the symbolic-link target ----

// The layout of FSCTL_GET_REPARSE_POINT's answer for a symbolic link, declared here because the
// mingw headers keep it among the driver headers.
struct SymlinkPuffer {
    ULONG tag;
    USHORT datenLaenge;
    USHORT reserviert;
    USHORT ersatzNameVersatz;
    USHORT ersatzNameLaenge;
    USHORT anzeigeNameVersatz;
    USHORT anzeigeNameLaenge;
    ULONG flags;
    WCHAR namen[1];
};
constexpr ULONG kSymlinkRelativ = 1;  // SYMLINK_FLAG_RELATIVE

// The target of a symbolic link as stored, or nothing when it cannot be read.
std::optional<std::string> verknuepfungsZiel(const std::wstring& pfad) {
    DateiHandle link(CreateFileW(
        pfad.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link) return std::nullopt;
    // MAXIMUM_REPARSE_DATA_BUFFER_SIZE: the system never hands out more.
    alignas(SymlinkPuffer) char roh[16 * 1024];
    DWORD laenge = 0;
    if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, roh, sizeof roh, &laenge,
                         nullptr))
        return std::nullopt;
    const auto* daten = reinterpret_cast<const SymlinkPuffer*>(roh);
    const std::size_t kopf = offsetof(SymlinkPuffer, namen);
    if (laenge < kopf || daten->tag != IO_REPARSE_TAG_SYMLINK) return std::nullopt;
    const std::size_t anfang = kopf + daten->ersatzNameVersatz;
    const std::size_t bytes = daten->ersatzNameLaenge;
    if (anfang + bytes > laenge || bytes == 0 || bytes % 2 != 0) return std::nullopt;
    std::string ziel = schmal({reinterpret_cast<const wchar_t*>(roh + anfang), bytes / 2});
    // An absolute target is stored in the kernel's form, which Win32 calls do not take.
    if (!(daten->flags & kSymlinkRelativ)) ziel = pfad::gewoehnlicheForm(ziel);
    return ziel;
}

bool enthaeltSuchmuster(std::string_view pfad) {
    // FindFirstFileExW would take these as wildcards and answer with some other entry.
    return pfad::letzterTeil(pfad).find_first_of("*?<>\"") != std::string_view::npos;
}

// ---- folders ----

// The folder above, or "" at a root ("C:\", "\\server\share") or for a single relative name.
std::wstring elternOrdner(std::wstring pfad) {
    while (!pfad.empty() && (pfad.back() == L'\\' || pfad.back() == L'/')) pfad.pop_back();
    std::size_t trenner = pfad.find_last_of(L"\\/");
    if (trenner == pfad.npos) return {};
    std::wstring eltern = pfad.substr(0, trenner);
    if (eltern.empty() || eltern.back() == L':' || eltern.back() == L'\\' || eltern.back() == L'/')
        return {};
    return eltern;
}

bool istOrdner(const std::wstring& pfad) {
    DWORD attribute = GetFileAttributesW(pfad.c_str());
    return attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY);
}

bool ordnerMitElternAnlegen(const std::wstring& pfad, int tiefe) {
    if (CreateDirectoryW(pfad.c_str(), nullptr)) return true;
    DWORD fehler = GetLastError();
    if (fehler == ERROR_ALREADY_EXISTS) return istOrdner(pfad);
    if (fehler != ERROR_PATH_NOT_FOUND || tiefe > 1000) return istOrdner(pfad);
    std::wstring eltern = elternOrdner(pfad);
    if (eltern.empty() || !ordnerMitElternAnlegen(eltern, tiefe + 1)) return false;
    // Someone else may have created it meanwhile; that counts as success as well.
    return CreateDirectoryW(pfad.c_str(), nullptr) || istOrdner(pfad);
}

}  // namespace

std::string WindowsSystem::eigenerPfad() {
    return schmal(wachsendHolen([](wchar_t* puffer, DWORD groesse) {
        return GetModuleFileNameW(nullptr, puffer, groesse);
    }));
}

ElementInfo WindowsSystem::elementPruefen(const std::string& pfad) {
    auto weit = breit(pfad);
    if (!weit || weit->empty() || enthaeltSuchmuster(pfad)) return {};
    WIN32_FIND_DATAW daten{};
    win::SucheHandle suche(FindFirstFileExW(weit->c_str(), FindExInfoBasic, &daten,
                                            FindExSearchNameMatch, nullptr, 0));
    if (!suche) {
        // A drive root has no entry of its own to find; it is there when it has attributes.
        if (GetFileAttributesW(weit->c_str()) == INVALID_FILE_ATTRIBUTES) return {};
        return {ElementArt::eintrag, pfad, {}};
    }
    ElementInfo info{ElementArt::eintrag, schmal(daten.cFileName), {}};
    if (!(daten.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return info;
    info.art = ElementArt::anderer;
    if (daten.dwReserved0 != IO_REPARSE_TAG_SYMLINK) return info;
    if (auto ziel = verknuepfungsZiel(*weit)) {
        info.art = ElementArt::verknuepfung;
        info.ziel = std::move(*ziel);
    }
    return info;
}

std::optional<std::string> WindowsSystem::umgebungsVariable(const std::string& name) {
    auto weit = breit(name);
    if (!weit || weit->empty()) return std::nullopt;
    std::wstring puffer(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(weit->c_str(), puffer.data(),
                                          static_cast<DWORD>(puffer.size()));
        // 0 is both "not defined" and "defined and empty"; only the error number tells them apart.
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (n < puffer.size()) {
            puffer.resize(n);
            return schmal(puffer);
        }
        puffer.resize(n);  // n includes the terminating zero here
    }
}

std::string WindowsSystem::aktuellerOrdner() {
    return schmal(wachsendHolen(
        [](wchar_t* puffer, DWORD groesse) { return GetCurrentDirectoryW(groesse, puffer); }));
}

Ergebnis<Bytes> WindowsSystem::endeLesen(const std::string& pfad, std::uint64_t hoechstens) {
    auto offen = mitGroesseOeffnen(pfad);
    if (!offen) return offen.fehlerWert();
    const HANDLE datei = offen->datei.get();
    std::uint64_t n = std::min<std::uint64_t>(offen->groesse, hoechstens);
    n = std::min<std::uint64_t>(n, std::numeric_limits<LONGLONG>::max());
    // A failed seek leaves the fresh handle at the start, which is where reading then begins.
    LARGE_INTEGER abstand{};
    abstand.QuadPart = -static_cast<LONGLONG>(n);
    SetFilePointerEx(datei, abstand, nullptr, FILE_END);
    Bytes inhalt;
    inhalt.reserve(static_cast<std::size_t>(n));
    bisZumEndeLesen(datei, inhalt, std::numeric_limits<std::uint64_t>::max());
    return inhalt;
}

Ergebnis<Bytes> WindowsSystem::dateiLesen(const std::string& pfad, std::uint64_t hoechstens) {
    auto offen = mitGroesseOeffnen(pfad);
    if (!offen) return offen.fehlerWert();
    if (offen->groesse > hoechstens) return systemFehler(pfad, ERROR_FILE_TOO_LARGE);
    Bytes inhalt;
    inhalt.reserve(static_cast<std::size_t>(offen->groesse));
    // The limit holds also for a file that grows while it is read.
    if (!bisZumEndeLesen(offen->datei.get(), inhalt, hoechstens))
        return systemFehler(pfad, GetLastError());
    return inhalt;
}

Ergebnis<std::unique_ptr<LeseDatei>> WindowsSystem::dateiZumLesen(const std::string& pfad) {
    auto offen = mitGroesseOeffnen(pfad);
    if (!offen) return offen.fehlerWert();
    return std::unique_ptr<LeseDatei>(
        std::make_unique<WindowsLeseDatei>(std::move(offen.wert().datei), offen->groesse, pfad));
}

// Every file may be run on Windows; the rights change nothing here.
Ergebnis<std::unique_ptr<SchreibDatei>> WindowsSystem::dateiZumSchreiben(const std::string& pfad,
                                                                         Rechte) {
    auto weit = breit(pfad);
    if (!weit) return systemFehler(pfad, ERROR_INVALID_NAME);
    DateiHandle datei(CreateFileW(weit->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!datei) return systemFehler(pfad, GetLastError());
    return std::unique_ptr<SchreibDatei>(
        std::make_unique<WindowsSchreibDatei>(std::move(datei), pfad));
}

std::uint32_t WindowsSystem::prozessKennung() { return GetCurrentProcessId(); }

Ergebnis<void> WindowsSystem::dateiErsetzen(const std::string& quelle, const std::string& ziel) {
    auto von = breit(quelle);
    auto nach = breit(ziel);
    if (!von || !nach) return systemFehler(ziel, ERROR_INVALID_NAME);
    if (!MoveFileExW(von->c_str(), nach->c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return systemFehler(ziel, GetLastError());
    return {};
}

void WindowsSystem::dateiLoeschen(const std::string& pfad) {
    if (auto weit = breit(pfad)) DeleteFileW(weit->c_str());
}

bool WindowsSystem::ordnerAnlegen(const std::string& pfad) {
    auto weit = breit(pfad);
    return weit && !weit->empty() && ordnerMitElternAnlegen(*weit, 0);
}

PfadArt WindowsSystem::pfadPruefen(const std::string& pfad) {
    auto weit = breit(pfad);
    if (!weit || weit->empty()) return {};
    DWORD attribute = GetFileAttributesW(weit->c_str());
    if (attribute == INVALID_FILE_ATTRIBUTES) return {};
    if (attribute & FILE_ATTRIBUTE_REPARSE_POINT) {
        // These are the link's own attributes; what counts is what it leads to, if anything.
        DateiHandle ziel = oeffnenZumAnsehen(*weit);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!ziel || !GetFileInformationByHandle(ziel.get(), &info)) return {};
        attribute = info.dwFileAttributes;
    }
    return {true, (attribute & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

bool WindowsSystem::gleicheDatei(const std::string& a, const std::string& b) {
    auto kennung = [](const std::string& pfad) -> std::optional<BY_HANDLE_FILE_INFORMATION> {
        auto weit = breit(pfad);
        if (!weit) return std::nullopt;
        DateiHandle datei = oeffnenZumAnsehen(*weit);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!datei || !GetFileInformationByHandle(datei.get(), &info)) return std::nullopt;
        return info;
    };
    auto x = kennung(a);
    auto y = kennung(b);
    return x && y && x->dwVolumeSerialNumber == y->dwVolumeSerialNumber &&
           x->nFileIndexHigh == y->nFileIndexHigh && x->nFileIndexLow == y->nFileIndexLow;
}

namespace {

// ---- the message box ----

// Without this Windows draws the box at 96 dpi and stretches the bitmap on a scaled display, so its
// text is blurred. Older Windows 10 lacks the function and keeps the box as it was. The awareness is
// fixed once per process: after the first box the call fails, harmlessly.
void dpiBewusstMachen(HMODULE user32) {
    using Typ = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (auto setzen = funktionHolen<Typ>(user32, "SetProcessDpiAwarenessContext"))
        setzen(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

// The program carries no manifest, so its box would get the buttons of the classic controls. The
// shell's own library carries one under this number that asks for the common controls in version
// 6; a context made from it, active around the box, gives the box today's visual style. Taken from
// the system folder only. Any failure leaves the box as it would be without.
constexpr WORD kShellManifest = 124;

win::AktKontextAktiv stilAktivieren() {
    std::wstring system = wachsendHolen(
        [](wchar_t* puffer, DWORD groesse) { return GetSystemDirectoryW(puffer, groesse); });
    if (system.empty()) return {};
    std::wstring shell32 = system + L"\\shell32.dll";
    ACTCTXW angabe{};
    angabe.cbSize = sizeof angabe;
    angabe.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    angabe.lpSource = shell32.c_str();
    angabe.lpResourceName = MAKEINTRESOURCEW(kShellManifest);
    return win::AktKontextAktiv(win::AktKontextHandle(CreateActCtxW(&angabe)));
}

}  // namespace

void WindowsSystem::nachrichtZeigen(const std::string& text, const std::string& titel,
                                    unsigned stil) {
    // Loaded only now and only from the system folder: the program imports nothing beyond
    // KERNEL32, and a user32.dll planted beside a download is never picked up. It stays loaded;
    // the process ends soon after its last box.
    HMODULE user32 = win::systemBibliothek(L"user32.dll");
    if (!user32) return;
    using MessageBoxWTyp = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    auto box = funktionHolen<MessageBoxWTyp>(user32, "MessageBoxW");
    if (!box) return;
    dpiBewusstMachen(user32);
    win::AktKontextAktiv modern = stilAktivieren();
    auto textW = breit(text);
    auto titelW = breit(titel);
    box(nullptr, textW ? textW->c_str() : nullptr, titelW ? titelW->c_str() : nullptr, stil);
}

// ---- a file of the run's own ----

std::string WindowsSystem::tempOrdner() {
    return schmal(wachsendHolen(
        [](wchar_t* puffer, DWORD groesse) { return GetTempPathW(groesse, puffer); }));
}

// CREATE_NEW: whatever stands there already, a file or a link another program placed, is left
// alone, and the caller knows that what it reads later is what went into its own file.
Ergebnis<void> WindowsSystem::dateiNeuAnlegen(const std::string& pfad) {
    auto weit = breit(pfad);
    if (!weit) return systemFehler(pfad, ERROR_INVALID_NAME);
    DateiHandle datei(CreateFileW(weit->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!datei) return systemFehler(pfad, GetLastError());
    return {};
}

}  // namespace quendrel
