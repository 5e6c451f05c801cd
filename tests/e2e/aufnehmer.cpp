// A stand-in for the outside programs the launcher starts (rundll32, reg, browsers).
// The end-to-end harness copies it under their names, and the signed-launcher test runs it as
// rundll32. Each start appends one JSON line to the record file named by QUENDREL_RECORD_FILE:
// what the program received, as the C run-time parsed it.
//
// Beside itself, for a copy named NAME.exe:
//   NAME.ausgabe  bytes written to standard output, unchanged (a reg stand-in's answer)
//   NAME.status   the exit code, as a decimal number (0 without the file)
//   NAME.meldung  UTF-8 text shown in a message box before exiting (to test the harness's watcher)
//   NAME.weiter   the path of a real program to pass the start on to once it is recorded: it gets
//                 the same arguments and standard handles, and its exit code is the stand-in's
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dateien.h"
#include "fehler.h"
#include "prozesse.h"
#include "systemtext.h"
#include "umgebung.h"
#include "windows_system.h"

namespace {

using quendrel::stuetze::w;

// Every non-ASCII unit is escaped, so the record is plain ASCII and survives any content. An
// unpaired surrogate cannot be written as JSON and becomes U+FFFD.
std::string jsonText(std::wstring_view text) {
    std::string aus = "\"";
    char puffer[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        const bool hoch = c >= 0xD800 && c <= 0xDBFF;
        const bool tief = c >= 0xDC00 && c <= 0xDFFF;
        if (hoch && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            std::snprintf(puffer, sizeof puffer, "\\u%04x", c);
            aus += puffer;
            c = text[++i];
        } else if (hoch || tief) {
            c = 0xFFFD;
        }
        if (c == '"' || c == '\\') {
            aus += '\\';
            aus += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            aus += static_cast<char>(c);
        } else {
            std::snprintf(puffer, sizeof puffer, "\\u%04x", c);
            aus += puffer;
        }
    }
    return aus + "\"";
}

std::string jsonText(std::string_view utf8) { return jsonText(w(utf8)); }

// The variables the launcher takes its folders from, to show what reached its children.
std::string umgebungsAuszug() {
    std::string aus = "{";
    for (const char* name :
         {"LOCALAPPDATA", "APPDATA", "ProgramFiles", "ProgramFiles(x86)", "PATH"}) {
        if (aus.size() > 1) aus += ",";
        aus += jsonText(std::string_view(name)) + ":" +
               jsonText(quendrel::stuetze::umgebungsWert(name).value_or(""));
    }
    return aus + "}";
}

std::string eintrag(int argc, wchar_t** argv, quendrel::WindowsSystem& system) {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);

    std::string argumente = "[";
    for (int i = 0; i < argc; ++i) {
        if (i > 0) argumente += ",";
        argumente += jsonText(std::wstring_view(argv[i]));
    }
    argumente += "]";

    return "{\"art\":\"start\",\"programm\":" + jsonText(system.eigenerPfad()) +
           ",\"argv\":" + argumente +
           ",\"befehlszeile\":" + jsonText(std::wstring_view(GetCommandLineW())) +
           ",\"flags\":" + std::to_string(info.dwFlags) +
           ",\"fenster\":" + std::to_string(info.wShowWindow) +
           ",\"ordner\":" + jsonText(system.aktuellerOrdner()) +
           ",\"umgebung\":" + umgebungsAuszug() + "}\n";
}

void ausgeben(std::string_view bytes) {
    HANDLE aus = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!WriteFile(aus, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0)
            return;
        bytes.remove_prefix(n);
    }
}

// The command line after argv[0], as the C run-time finds where argv[0] ends: at the closing
// quote when it begins with one, else at the first space or tab. The rest is passed on as it came.
std::wstring_view nachProgrammname(std::wstring_view zeile) {
    std::size_t ende = 0;
    if (!zeile.empty() && zeile[0] == L'"') {
        ende = zeile.find(L'"', 1);
        ende = ende == std::wstring_view::npos ? zeile.size() : ende + 1;
    } else {
        ende = std::min(zeile.find_first_of(L" \t"), zeile.size());
    }
    return zeile.substr(ende);
}

// Runs the real program with this start's arguments and standard handles, and waits for it.
int weiterreichen(const std::string& programm) {
    const std::wstring rest(nachProgrammname(GetCommandLineW()));
    auto prozess = quendrel::stuetze::prozessStarten({
        .programm = programm,
        .befehlszeile = "\"" + programm + "\"" + quendrel::win::schmal(rest),
        .standardHandlesErben = true,
    });
    if (!prozess) return 9009;
    if (!quendrel::stuetze::endeAbwarten(prozess->prozess, std::chrono::minutes(5))) return 1460;
    DWORD code = 1;
    GetExitCodeProcess(prozess->prozess.get(), &code);
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using quendrel::stuetze::dateiLesen;
    quendrel::WindowsSystem system;
    // One write on an append-only handle: records of processes running side by side never mix.
    if (const auto aufzeichnung = quendrel::stuetze::umgebungsWert("QUENDREL_RECORD_FILE");
        aufzeichnung && !aufzeichnung->empty())
        (void)quendrel::stuetze::dateiAnhaengen(*aufzeichnung, eintrag(argc, argv, system));

    std::string stamm = system.eigenerPfad();
    if (const auto punkt = stamm.rfind('.');
        punkt != std::string::npos && stamm.find_first_of("\\/", punkt) == std::string::npos)
        stamm.resize(punkt);

    if (const auto weiter = dateiLesen(stamm + ".weiter")) return weiterreichen(*weiter);
    if (const auto inhalt = dateiLesen(stamm + ".ausgabe")) ausgeben(*inhalt);
    if (const auto meldung = dateiLesen(stamm + ".meldung"))
        MessageBoxW(nullptr, w(*meldung).c_str(), L"Aufnehmer", MB_OK | MB_ICONINFORMATION);
    const auto status = dateiLesen(stamm + ".status");
    return status ? std::atoi(status->c_str()) : 0;
}
