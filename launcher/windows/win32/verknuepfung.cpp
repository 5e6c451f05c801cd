// Shell links, made in this process through the shell's own link object: it keeps every path in
// Unicode, and no script host is needed that application control could refuse.
#include <optional>

#include "bibliothek.h"
#include "handle.h"
#include "pfad.h"
#include "systemtext.h"
#include "win32.h"
#include "windows_system.h"

#include <shlobj.h>  // IShellLinkW, IPersistFile, the shell's change events

namespace quendrel {

using win::breit;
using win::ComRaum;
using win::ComZeiger;
using win::funktionHolen;
using win::schmal;
using win::systemFehler;

namespace {

// Written out here: the headers only declare these ids, their definitions are in libuuid, and the
// release image links nothing beyond what it must. They are fixed by the system's interfaces.
constexpr GUID kShellLinkKlasse = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kOrdnerDesktop = {
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr GUID kOrdnerProgramme = {
    0xA77F5D77, 0x2E2B, 0x44C3, {0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51}};

// What a link needs of ole32 and shell32.
struct Shell {
    ComRaum::Beginnen coInitializeEx;
    ComRaum::Beenden coUninitialize;
    decltype(&CoCreateInstance) coCreateInstance;
    decltype(&CoTaskMemFree) coTaskMemFree;
    decltype(&SHGetKnownFolderPath) shGetKnownFolderPath;
    decltype(&SHChangeNotify) shChangeNotify;
};

// Loaded only here: a start from the installed place makes no link and loads neither library.
Ergebnis<Shell> shellLaden() {
    HMODULE ole32 = win::systemBibliothek(L"ole32.dll");
    if (!ole32) return systemFehler("ole32.dll", GetLastError());
    HMODULE shell32 = win::systemBibliothek(L"shell32.dll");
    if (!shell32) return systemFehler("shell32.dll", GetLastError());
    Shell shell{
        funktionHolen<ComRaum::Beginnen>(ole32, "CoInitializeEx"),
        funktionHolen<ComRaum::Beenden>(ole32, "CoUninitialize"),
        funktionHolen<decltype(&CoCreateInstance)>(ole32, "CoCreateInstance"),
        funktionHolen<decltype(&CoTaskMemFree)>(ole32, "CoTaskMemFree"),
        funktionHolen<decltype(&SHGetKnownFolderPath)>(shell32, "SHGetKnownFolderPath"),
        funktionHolen<decltype(&SHChangeNotify)>(shell32, "SHChangeNotify"),
    };
    if (!shell.coInitializeEx || !shell.coUninitialize || !shell.coCreateInstance ||
        !shell.coTaskMemFree || !shell.shGetKnownFolderPath || !shell.shChangeNotify)
        return systemFehler("ole32.dll, shell32.dll", ERROR_PROC_NOT_FOUND);
    return shell;
}

// A COM failure in the system's words; one that carries a Win32 error is told as that error.
Fehler comFehler(std::string_view was, HRESULT hr) {
    const DWORD nummer =
        HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
    return systemFehler(was, nummer);
}

// The folder as the shell knows it for this user, redirection included; nothing when the shell
// has none or it is not there. Flags 0: a missing folder is not created.
std::optional<std::string> shellOrdnerPfad(const Shell& shell, ShellOrdner ordner) {
    const GUID& kennung = ordner == ShellOrdner::desktop ? kOrdnerDesktop : kOrdnerProgramme;
    PWSTR roh = nullptr;
    const HRESULT hr = shell.shGetKnownFolderPath(kennung, 0, nullptr, &roh);
    // The buffer is the caller's to free whether or not the call succeeded.
    const std::wstring pfad = SUCCEEDED(hr) && roh ? std::wstring(roh) : std::wstring();
    shell.coTaskMemFree(roh);
    if (pfad.empty()) return std::nullopt;
    const DWORD attribute = GetFileAttributesW(pfad.c_str());
    if (attribute == INVALID_FILE_ATTRIBUTES || !(attribute & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return schmal(pfad);
}

struct BreiteFelder {
    std::wstring pfad, ziel, symbol, arbeitsordner, beschreibung;
};

std::optional<BreiteFelder> breitMachen(const std::string& pfad, const Verknuepfung& link) {
    auto p = breit(pfad), z = breit(link.ziel), s = breit(link.symbol),
         a = breit(link.arbeitsordner), b = breit(link.beschreibung);
    if (!p || !z || !s || !a || !b) return std::nullopt;
    return BreiteFelder{*p, *z, *s, *a, *b};
}

}  // namespace

// One sequence, top to bottom: the link object, each field, the file, the shell told.
Ergebnis<Verknuepft> WindowsSystem::verknuepfungAnlegen(const Verknuepfung& link) {
    auto shell = shellLaden();
    if (!shell) return shell.fehlerWert();
    // First, so that every interface below is released before the apartment ends.
    const ComRaum raum(shell->coInitializeEx, shell->coUninitialize);
    if (!raum.bereit()) return comFehler("CoInitializeEx", raum.ergebnis());

    const auto ordner = shellOrdnerPfad(*shell, link.ordner);
    if (!ordner) return Verknuepft::ohneOrdner;
    const std::string pfad = pfad::verbinden({*ordner, link.name});
    const auto felder = breitMachen(pfad, link);
    if (!felder) return systemFehler(pfad, ERROR_INVALID_NAME);
    const bool vorhanden = GetFileAttributesW(felder->pfad.c_str()) != INVALID_FILE_ATTRIBUTES;

    ComZeiger<IShellLinkW> shellLink;
    HRESULT hr = shell->coCreateInstance(kShellLinkKlasse, nullptr, CLSCTX_INPROC_SERVER,
                                         kShellLinkW, shellLink.ablage());
    if (SUCCEEDED(hr)) hr = shellLink->SetPath(felder->ziel.c_str());
    if (SUCCEEDED(hr)) hr = shellLink->SetIconLocation(felder->symbol.c_str(), 0);
    if (SUCCEEDED(hr)) hr = shellLink->SetWorkingDirectory(felder->arbeitsordner.c_str());
    if (SUCCEEDED(hr)) hr = shellLink->SetDescription(felder->beschreibung.c_str());
    ComZeiger<IPersistFile> datei;
    if (SUCCEEDED(hr)) hr = shellLink.fragen(kPersistFile, datei);
    if (SUCCEEDED(hr)) hr = datei->Save(felder->pfad.c_str(), TRUE);
    if (FAILED(hr)) return comFehler(pfad, hr);

    // Without it a Desktop on screen shows the new icon only once it is refreshed.
    shell->shChangeNotify(vorhanden ? SHCNE_UPDATEITEM : SHCNE_CREATE, SHCNF_PATHW,
                          felder->pfad.c_str(), nullptr);
    return vorhanden ? Verknuepft::ersetzt : Verknuepft::neu;
}

}  // namespace quendrel
