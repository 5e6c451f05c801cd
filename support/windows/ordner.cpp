#include "ordner.h"

#include "fehler.h"
#include "handle.h"
#include "systemtext.h"

namespace quendrel::stuetze {

namespace {

void baumLoeschen(const std::wstring& ordner) {
    WIN32_FIND_DATAW d{};
    win::SucheHandle suche(FindFirstFileW((ordner + L"\\*").c_str(), &d));
    if (suche) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring voll = ordner + L"\\" + name;
            SetFileAttributesW(voll.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool ordnerArt = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool link = d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (ordnerArt && !link) {
                baumLoeschen(voll);
            } else if (!DeleteFileW(voll.c_str())) {
                RemoveDirectoryW(voll.c_str());
            }
        } while (FindNextFileW(suche.get(), &d));
    }
    RemoveDirectoryW(ordner.c_str());
}

}  // namespace

void baumLoeschen(const std::string& ordner) { baumLoeschen(w(ordner)); }

Ergebnis<void> frischerOrdner(const std::string& ordner) {
    baumLoeschen(ordner);
    if (!CreateDirectoryW(w(ordner).c_str(), nullptr))
        return win::systemFehler("CreateDirectoryW " + ordner, GetLastError());
    return {};
}

}  // namespace quendrel::stuetze
