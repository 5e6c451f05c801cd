// Libraries of the system taken at run time, so that the image imports nothing beyond KERNEL32 and
// msvcrt and a program started from the installed place loads only what it uses.
#pragma once

#include "win32.h"

namespace quendrel::win {

// Only from the system folder: a DLL of the same name planted beside a download is never picked
// up. The library stays loaded; the process ends soon after it is done with it.
inline HMODULE systemBibliothek(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <class Typ>
Typ funktionHolen(HMODULE modul, const char* name) {
    return reinterpret_cast<Typ>(reinterpret_cast<void*>(GetProcAddress(modul, name)));
}

}  // namespace quendrel::win
