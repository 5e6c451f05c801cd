// The child program of the Win32 layer's tests: tells its parent what it received. The first
// argument chooses what it does; everything goes to standard output through WriteFile, so that no
// run-time text mode changes a byte.
//   kind echo ARGS...       each argument after "echo" as the C run-time parsed it, UTF-8, each
//                           followed by a zero byte
//   kind wer                its own module file name
//   kind startinfo          dwFlags, wShowWindow and the file types of stdin, stdout, stderr
//   kind menge N            N bytes "x" to standard output, "fehlerkanal" to standard error
//   kind signal HANDLE      sets the event of that handle number, if it inherited one
//   kind warte MS [DATEI]   sleeps, then creates DATEI
//   kind enkel              starts "kind warte 3000" with its standard output, then exits
#include <cstdlib>
#include <string>

#include "dateien.h"
#include "prozesse.h"
#include "systemtext.h"
#include "win32.h"
#include "windows_system.h"

namespace {

void schreiben(HANDLE ziel, const std::string& text) {
    DWORD n = 0;
    WriteFile(ziel, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

void ausgeben(const std::string& text) { schreiben(GetStdHandle(STD_OUTPUT_HANDLE), text); }

using quendrel::win::schmal;

std::string eigenerName() { return quendrel::WindowsSystem().eigenerPfad(); }

int enkelStarten() {
    if (!quendrel::stuetze::prozessStarten({.programm = eigenerName(),
                                            .befehlszeile = "kind warte 3000",
                                            .standardHandlesErben = true}))
        return 1;
    ausgeben("fertig");
    return 0;
}

}  // namespace

int wmain() {
    const int argc = __argc;
    wchar_t** argv = __wargv;
    const std::wstring modus = argc > 1 ? argv[1] : L"";
    if (modus == L"echo") {
        for (int i = 2; i < argc; ++i) ausgeben(schmal(argv[i]) + std::string(1, '\0'));
    } else if (modus == L"wer") {
        ausgeben(eigenerName());
    } else if (modus == L"startinfo") {
        STARTUPINFOW info{};
        GetStartupInfoW(&info);
        auto art = [](DWORD welcher) { return std::to_string(GetFileType(GetStdHandle(welcher))); };
        ausgeben(std::to_string(info.dwFlags) + " " + std::to_string(info.wShowWindow) + " " +
                 art(STD_INPUT_HANDLE) + " " + art(STD_OUTPUT_HANDLE) + " " +
                 art(STD_ERROR_HANDLE));
    } else if (modus == L"menge" && argc > 2) {
        ausgeben(std::string(std::wcstoul(argv[2], nullptr, 10), 'x'));
        schreiben(GetStdHandle(STD_ERROR_HANDLE), "fehlerkanal");
    } else if (modus == L"signal" && argc > 2) {
        auto ereignis = reinterpret_cast<HANDLE>(std::wcstoull(argv[2], nullptr, 10));
        ausgeben(SetEvent(ereignis) ? "gesetzt" : "ungueltig");
    } else if (modus == L"warte" && argc > 2) {
        Sleep(std::wcstoul(argv[2], nullptr, 10));
        if (argc > 3) (void)quendrel::stuetze::dateiSchreiben(schmal(argv[3]), "");
    } else if (modus == L"enkel") {
        return enkelStarten();
    } else {
        return 2;
    }
    return 0;
}
