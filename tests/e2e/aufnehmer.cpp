// A stand-in for the outside programs the launcher starts (rundll32, reg, powershell, browsers).
// The end-to-end harness copies it under their names. Each start appends one JSON line to the log
// named by QUENDREL_PROTOKOLL: what the program received, as the C run-time parsed it.
//
// Beside itself, for a copy named NAME.exe:
//   NAME.ausgabe  bytes written to standard output, unchanged (a reg stand-in's answer)
//   NAME.status   the exit code, as a decimal number (0 without the file)
//   NAME.meldung  UTF-8 text shown in a message box before exiting (to test the harness's watcher)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring eigenerPfad() {
    std::wstring pfad(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, pfad.data(), static_cast<DWORD>(pfad.size()));
        if (n == 0) return {};
        if (n < pfad.size()) {
            pfad.resize(n);
            return pfad;
        }
        pfad.resize(pfad.size() * 2);
    }
}

std::wstring aktuellerOrdner() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring ordner(n, L'\0');
    ordner.resize(GetCurrentDirectoryW(n, ordner.data()));
    return ordner;
}

std::wstring umgebung(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring wert(n, L'\0');
    wert.resize(GetEnvironmentVariableW(name, wert.data(), n));
    return wert;
}

// Every non-ASCII unit is escaped, so the record is plain ASCII and survives any content. An
// unpaired surrogate cannot be written as JSON and becomes U+FFFD.
std::string jsonText(const std::wstring& text) {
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

// The variables the launcher takes its folders from, to show what reached its children.
std::string umgebungsAuszug() {
    std::string aus = "{";
    for (const wchar_t* name : {L"LOCALAPPDATA", L"APPDATA", L"ProgramFiles", L"ProgramFiles(x86)",
                                L"PATH"}) {
        if (aus.size() > 1) aus += ",";
        aus += jsonText(name) + ":" + jsonText(umgebung(name));
    }
    return aus + "}";
}

std::string eintrag(int argc, wchar_t** argv) {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);

    std::string argumente = "[";
    for (int i = 0; i < argc; ++i) {
        if (i > 0) argumente += ",";
        argumente += jsonText(argv[i]);
    }
    argumente += "]";

    return "{\"art\":\"start\",\"programm\":" + jsonText(eigenerPfad()) +
           ",\"argv\":" + argumente + ",\"befehlszeile\":" + jsonText(GetCommandLineW()) +
           ",\"flags\":" + std::to_string(info.dwFlags) +
           ",\"fenster\":" + std::to_string(info.wShowWindow) +
           ",\"ordner\":" + jsonText(aktuellerOrdner()) + ",\"umgebung\":" + umgebungsAuszug() +
           "}\n";
}

// One write on an append-only handle: records of processes running side by side never mix.
void anhaengen(const std::wstring& datei, const std::string& zeile) {
    HANDLE h = CreateFileW(datei.c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD geschrieben = 0;
    WriteFile(h, zeile.data(), static_cast<DWORD>(zeile.size()), &geschrieben, nullptr);
    CloseHandle(h);
}

bool lesen(const std::wstring& datei, std::string& inhalt) {
    HANDLE h = CreateFileW(datei.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char puffer[4096];
    DWORD n = 0;
    while (ReadFile(h, puffer, sizeof puffer, &n, nullptr) && n > 0) inhalt.append(puffer, n);
    CloseHandle(h);
    return true;
}

void ausgeben(const std::string& bytes) {
    HANDLE aus = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t fertig = 0;
    while (fertig < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(aus, bytes.data() + fertig, static_cast<DWORD>(bytes.size() - fertig), &n,
                       nullptr) ||
            n == 0)
            return;
        fertig += n;
    }
}

std::wstring breit(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring aus(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), aus.data(), n);
    return aus;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring protokoll = umgebung(L"QUENDREL_PROTOKOLL");
    if (!protokoll.empty()) anhaengen(protokoll, eintrag(argc, argv));

    std::wstring stamm = eigenerPfad();
    if (const auto punkt = stamm.rfind(L'.'); punkt != std::wstring::npos &&
                                              stamm.find_first_of(L"\\/", punkt) == std::wstring::npos)
        stamm.resize(punkt);

    std::string inhalt;
    if (lesen(stamm + L".ausgabe", inhalt)) ausgeben(inhalt);
    std::string meldung;
    if (lesen(stamm + L".meldung", meldung))
        MessageBoxW(nullptr, breit(meldung).c_str(), L"Aufnehmer", MB_OK | MB_ICONINFORMATION);
    std::string status;
    return lesen(stamm + L".status", status) ? std::atoi(status.c_str()) : 0;
}
