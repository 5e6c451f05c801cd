// Stands in for the user in front of a screen nobody looks at: confirms every message box that
// appears within the given time, and writes caption and text of each to a file, so the script can
// tell which messages the launcher showed.
//   boxen.exe PROTOKOLL SEKUNDEN
// One line per box, UTF-8: caption, a tab, the text with its line feeds written as "\n".

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <set>
#include <string>

namespace {

struct Suche {
  std::set<HWND>* bestaetigt;
  FILE* protokoll;
};

std::string utf8(const std::wstring& text) {
  int laenge = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string ergebnis(laenge, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), ergebnis.data(), laenge,
                      nullptr, nullptr);
  return ergebnis;
}

std::wstring einzeilig(std::wstring text) {
  std::wstring ergebnis;
  for (wchar_t zeichen : text) {
    if (zeichen == L'\r') continue;
    if (zeichen == L'\n') ergebnis += L"\\n";
    else ergebnis += zeichen;
  }
  return ergebnis;
}

BOOL CALLBACK fensterPruefen(HWND fenster, LPARAM daten) {
  auto& suche = *reinterpret_cast<Suche*>(daten);
  wchar_t klasse[64] = {};
  GetClassNameW(fenster, klasse, 64);
  if (std::wcscmp(klasse, L"#32770") != 0 || !IsWindowVisible(fenster)) return TRUE;
  if (!suche.bestaetigt->insert(fenster).second) return TRUE;
  wchar_t titel[512] = {};
  GetWindowTextW(fenster, titel, 512);
  // A message box keeps its text in the static control with the id 0xFFFF.
  wchar_t text[4096] = {};
  GetDlgItemTextW(fenster, 0xFFFF, text, 4096);
  std::fprintf(suche.protokoll, "%s\t%s\n", utf8(titel).c_str(), utf8(einzeilig(text)).c_str());
  std::fflush(suche.protokoll);
  PostMessageW(fenster, WM_COMMAND, IDOK, 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"Aufruf: boxen.exe PROTOKOLL SEKUNDEN\n");
    return 2;
  }
  FILE* protokoll = _wfopen(argv[1], L"ab");
  if (!protokoll) {
    std::fwprintf(stderr, L"boxen: kann %ls nicht schreiben\n", argv[1]);
    return 1;
  }
  std::set<HWND> bestaetigt;
  Suche suche{&bestaetigt, protokoll};
  ULONGLONG ende = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(argv[2])) * 1000;
  while (GetTickCount64() < ende) {
    EnumWindows(fensterPruefen, reinterpret_cast<LPARAM>(&suche));
    Sleep(100);
  }
  std::fclose(protokoll);
  return 0;
}
