// Stands in for rundll32 in the signed-launcher test: appends the command line it was started
// with, as one UTF-8 line, to the file that QUENDREL_AUFZEICHNUNG names, and exits. Built by
// signiert_test.sh with mingw, apart from stamp-tests.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    wchar_t datei[32768];
    if (!GetEnvironmentVariableW(L"QUENDREL_AUFZEICHNUNG", datei, 32768)) return 1;
    const wchar_t* zeile = GetCommandLineW();
    const int laenge = WideCharToMultiByte(CP_UTF8, 0, zeile, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(laenge), '\0');
    WideCharToMultiByte(CP_UTF8, 0, zeile, -1, utf8.data(), laenge, nullptr, nullptr);
    utf8.back() = '\n';  // in place of the terminating zero
    FILE* aus = _wfopen(datei, L"ab");
    if (!aus) return 1;
    const bool ok = std::fwrite(utf8.data(), 1, utf8.size(), aus) == utf8.size();
    return std::fclose(aus) == 0 && ok ? 0 : 1;
}
