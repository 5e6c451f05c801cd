#include "prozesse.h"

#include "fehler.h"
#include "systemtext.h"

namespace quendrel::stuetze {

Ergebnis<Prozess> prozessStarten(const Prozessstart& start) {
    std::wstring zeile = w(start.befehlszeile);
    const std::wstring ordner = w(start.ordner);
    STARTUPINFOW info{};
    info.cb = sizeof info;
    if (start.standardHandlesErben) {
        info.dwFlags = STARTF_USESTDHANDLES;
        info.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        info.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    DWORD flags = start.flags;
    if (start.umgebung) flags |= CREATE_UNICODE_ENVIRONMENT;
    PROCESS_INFORMATION prozess{};
    if (!CreateProcessW(w(start.programm).c_str(), zeile.data(), nullptr, nullptr,
                        start.standardHandlesErben, flags,
                        start.umgebung ? const_cast<wchar_t*>(start.umgebung->c_str()) : nullptr,
                        ordner.empty() ? nullptr : ordner.c_str(), &info, &prozess))
        return win::systemFehler(start.programm, GetLastError());
    return Prozess{win::KernHandle(prozess.hProcess), win::KernHandle(prozess.hThread),
                   prozess.dwProcessId};
}

bool endeAbwarten(const win::KernHandle& prozess, std::chrono::milliseconds grenze) {
    return WaitForSingleObject(prozess.get(), static_cast<DWORD>(grenze.count())) == WAIT_OBJECT_0;
}

}  // namespace quendrel::stuetze
