// Shell links, made and changed in this process through the shell's own link object: it keeps
// every path in Unicode, and no script host is needed that application control could refuse.
#include <algorithm>
#include <optional>

#include "bibliothek.h"
#include "handle.h"
#include "pfad.h"
#include "systemtext.h"
#include "win32.h"
#include "windows_system.h"

#include <propsys.h>  // IPropertyStore, PROPERTYKEY, PROPVARIANT
#include <shlobj.h>   // IShellLinkW, IPersistFile, the shell's change events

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
constexpr GUID kPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};
// System.AppUserModel.ID, the key propsys would define.
constexpr PROPERTYKEY kAppModellKennung = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
// The longest path Windows takes; a link's target is never longer.
constexpr DWORD kLaengsterPfad = 32768;

// What a link needs of ole32 and shell32.
struct Shell {
    ComRaum::Beginnen coInitializeEx;
    ComRaum::Beenden coUninitialize;
    decltype(&CoCreateInstance) coCreateInstance;
    decltype(&CoTaskMemFree) coTaskMemFree;
    decltype(&SHGetKnownFolderPath) shGetKnownFolderPath;
    decltype(&SHChangeNotify) shChangeNotify;
};

// Loaded only here: a start from the installed place whose app window keeps its id makes no
// link, changes none and loads neither library.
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
std::optional<std::string> bekannterOrdner(const Shell& shell, ShellOrdner ordner) {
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

// The shell's link object on an existing link file, through the two interfaces every use needs.
struct OffenerLink {
    ComZeiger<IShellLinkW> link;
    ComZeiger<IPersistFile> datei;
};

HRESULT linkOeffnen(const Shell& shell, const std::wstring& pfad, DWORD modus, OffenerLink& offen) {
    HRESULT hr = shell.coCreateInstance(kShellLinkKlasse, nullptr, CLSCTX_INPROC_SERVER,
                                        kShellLinkW, offen.link.ablage());
    if (SUCCEEDED(hr)) hr = offen.link.fragen(kPersistFile, offen.datei);
    if (SUCCEEDED(hr)) hr = offen.datei->Load(pfad.c_str(), modus);
    return hr;
}

// The id as the property store takes it; no value at all removes it. The text stays the
// caller's: SetValue copies it.
PROPVARIANT kennungsWert(std::wstring& kennung) {
    PROPVARIANT wert{};
    if (kennung.empty()) {
        wert.vt = VT_EMPTY;
    } else {
        wert.vt = VT_LPWSTR;
        wert.pwszVal = kennung.data();
    }
    return wert;
}

}  // namespace

std::optional<std::string> WindowsSystem::shellOrdnerPfad(ShellOrdner ordner) {
    auto shell = shellLaden();
    if (!shell) return std::nullopt;
    return bekannterOrdner(*shell, ordner);
}

Ergebnis<std::string> WindowsSystem::linkZiel(const std::string& pfad) {
    auto shell = shellLaden();
    if (!shell) return shell.fehlerWert();
    const ComRaum raum(shell->coInitializeEx, shell->coUninitialize);
    if (!raum.bereit()) return comFehler("CoInitializeEx", raum.ergebnis());
    const auto breiterPfad = breit(pfad);
    if (!breiterPfad) return systemFehler(pfad, ERROR_INVALID_NAME);

    OffenerLink offen;
    HRESULT hr = linkOeffnen(*shell, *breiterPfad, STGM_READ, offen);
    // GetPath says nothing of a target cut short: a longer buffer until the text ends before it.
    std::wstring ziel;
    for (DWORD laenge = MAX_PATH; SUCCEEDED(hr); laenge *= 2) {
        ziel.assign(laenge, L'\0');
        hr = offen.link->GetPath(ziel.data(), static_cast<int>(laenge), nullptr, SLGP_RAWPATH);
        ziel.resize(std::min<std::size_t>(ziel.find(L'\0'), laenge));
        if (ziel.size() + 1 < laenge || laenge >= kLaengsterPfad) break;
    }
    if (FAILED(hr)) return comFehler(pfad, hr);
    return schmal(ziel);
}

// The link's own property store, as the shell's documentation has a shortcut carry an id: the
// link loaded for writing, the value set and committed, the file saved, the shell told.
Ergebnis<void> WindowsSystem::appKennungSetzen(const std::string& pfad,
                                               const std::string& kennung) {
    auto shell = shellLaden();
    if (!shell) return shell.fehlerWert();
    const ComRaum raum(shell->coInitializeEx, shell->coUninitialize);
    if (!raum.bereit()) return comFehler("CoInitializeEx", raum.ergebnis());
    auto breiterPfad = breit(pfad);
    auto breiteKennung = breit(kennung);
    if (!breiterPfad || !breiteKennung) return systemFehler(pfad, ERROR_INVALID_NAME);

    OffenerLink offen;
    HRESULT hr = linkOeffnen(*shell, *breiterPfad, STGM_READWRITE, offen);
    ComZeiger<IPropertyStore> eigenschaften;
    if (SUCCEEDED(hr)) hr = offen.link.fragen(kPropertyStore, eigenschaften);
    const PROPVARIANT wert = kennungsWert(*breiteKennung);
    if (SUCCEEDED(hr)) hr = eigenschaften->SetValue(kAppModellKennung, wert);
    if (SUCCEEDED(hr)) hr = eigenschaften->Commit();
    if (SUCCEEDED(hr)) hr = offen.datei->Save(breiterPfad->c_str(), TRUE);
    if (FAILED(hr)) return comFehler(pfad, hr);

    shell->shChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW, breiterPfad->c_str(), nullptr);
    return {};
}

// One sequence, top to bottom: the link object, each field, the file, the shell told.
Ergebnis<Verknuepft> WindowsSystem::verknuepfungAnlegen(const Verknuepfung& link) {
    auto shell = shellLaden();
    if (!shell) return shell.fehlerWert();
    // First, so that every interface below is released before the apartment ends.
    const ComRaum raum(shell->coInitializeEx, shell->coUninitialize);
    if (!raum.bereit()) return comFehler("CoInitializeEx", raum.ergebnis());

    const auto ordner = bekannterOrdner(*shell, link.ordner);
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
