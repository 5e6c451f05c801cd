// The demo's Chromium-family browser: a Windows program named chrome.exe that Wine runs, which
// starts the host's Linux Chromium with the arguments it was given. Wine starts a Linux program by
// its Z: path; only what the Linux side cannot read is changed on the way:
//   - "--user-data-dir=" carries a Windows path; the Linux browser needs the Unix path of it.
//   - "--no-sandbox" when QUENDREL_OHNE_SANDBOX=1: Chromium refuses to run as root with its
//     sandbox, and a Windows program cannot ask for its Unix user id, so the script that knows
//     (`id -u`) sets the variable only then.
//   - switches that keep the browser from reaching out to services a closed network lacks.
// Nothing that weakens certificate checking is added: the page must load through the launcher's
// own pin switch alone, or not at all.
//
// Environment:
//   QUENDREL_CHROMIUM     Windows path of the Linux browser (default Z:\usr\bin\chromium)
//   QUENDREL_OHNE_SANDBOX "1" to add --no-sandbox
//   QUENDREL_PROTOKOLL    Windows path of a file that gets the browser's command line, or why it
//                         could not start (appended). The browser's own output goes where this
//                         process's Unix output goes: Wine 8 gives a Linux child no other handles.

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring umgebung(const wchar_t* name) {
  wchar_t puffer[32768];
  DWORD laenge = GetEnvironmentVariableW(name, puffer, 32768);
  return laenge > 0 && laenge < 32768 ? std::wstring(puffer, laenge) : std::wstring();
}

// Quoting by the rules CommandLineToArgvW undoes; Wine splits a Linux program's command line the
// same way, so every argument arrives intact.
std::wstring quotiert(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring ergebnis = L"\"";
  size_t schraegstriche = 0;
  for (wchar_t zeichen : argument) {
    if (zeichen == L'\\') {
      ++schraegstriche;
      continue;
    }
    if (zeichen == L'"') schraegstriche = schraegstriche * 2 + 1;
    ergebnis.append(schraegstriche, L'\\');
    schraegstriche = 0;
    ergebnis += zeichen;
  }
  ergebnis.append(schraegstriche * 2, L'\\');
  return ergebnis + L"\"";
}

// Wine's own export; absent on Windows, where this program has no purpose anyway.
std::wstring unixPfad(const std::wstring& windowsPfad) {
  using Umwandlung = char* (*)(const wchar_t*);
  auto umwandeln = reinterpret_cast<Umwandlung>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!umwandeln) return {};
  char* pfad = umwandeln(windowsPfad.c_str());
  if (!pfad) return {};
  int laenge = MultiByteToWideChar(CP_UTF8, 0, pfad, -1, nullptr, 0);
  std::wstring ergebnis(laenge > 0 ? laenge - 1 : 0, L'\0');
  if (laenge > 1) MultiByteToWideChar(CP_UTF8, 0, pfad, -1, ergebnis.data(), laenge);
  HeapFree(GetProcessHeap(), 0, pfad);
  return ergebnis;
}

bool beginntMit(const std::wstring& text, const std::wstring& anfang) {
  return text.compare(0, anfang.size(), anfang) == 0;
}

// A GUI program has no console: what it has to say goes to the log file, where the script looks.
void protokollieren(HANDLE protokoll, const std::wstring& zeile) {
  if (protokoll == INVALID_HANDLE_VALUE) return;
  std::wstring text = L"chrome (demo): " + zeile + L"\n";
  int laenge = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string utf8(laenge, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), laenge, nullptr,
                      nullptr);
  DWORD geschrieben = 0;
  WriteFile(protokoll, utf8.data(), static_cast<DWORD>(utf8.size()), &geschrieben, nullptr);
}

HANDLE protokollOeffnen() {
  std::wstring pfad = umgebung(L"QUENDREL_PROTOKOLL");
  if (pfad.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(pfad.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HANDLE protokoll = protokollOeffnen();
  std::wstring chromium = umgebung(L"QUENDREL_CHROMIUM");
  if (chromium.empty()) chromium = L"Z:\\usr\\bin\\chromium";

  std::vector<std::wstring> argumente;
  if (umgebung(L"QUENDREL_OHNE_SANDBOX") == L"1") argumente.push_back(L"--no-sandbox");
  argumente.push_back(L"--disable-background-networking");
  argumente.push_back(L"--disable-component-update");

  const std::wstring profilSchalter = L"--user-data-dir=";
  for (int i = 1; i < argc; ++i) {
    std::wstring argument = argv[i];
    if (beginntMit(argument, profilSchalter)) {
      std::wstring pfad = unixPfad(argument.substr(profilSchalter.size()));
      if (pfad.empty()) {
        protokollieren(protokoll, L"kein Unix-Pfad für " + argument);
        return 1;
      }
      argument = profilSchalter + pfad;
    }
    argumente.push_back(argument);
  }

  std::wstring befehlszeile = quotiert(chromium);
  for (const auto& argument : argumente) befehlszeile += L" " + quotiert(argument);

  STARTUPINFOW start{};
  start.cb = sizeof start;
  protokollieren(protokoll, L"starte " + befehlszeile);
  PROCESS_INFORMATION prozess{};
  BOOL gestartet = CreateProcessW(chromium.c_str(), befehlszeile.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &start, &prozess);
  if (!gestartet) protokollieren(protokoll, L"Start fehlgeschlagen, Fehler " + std::to_wstring(GetLastError()));
  if (protokoll != INVALID_HANDLE_VALUE) CloseHandle(protokoll);
  if (!gestartet) return 1;
  // The Linux browser lives on by itself; Wine cannot wait for it anyway.
  CloseHandle(prozess.hThread);
  CloseHandle(prozess.hProcess);
  return 0;
}
