// Stands in for the user in front of a screen nobody looks at: confirms every message box that
// appears within the given time, and writes caption and text of each to a file, so the script can
// tell which messages the launcher showed.
//   boxen_bestaetigen.exe RECORD SECONDS
// One line per box, UTF-8: caption, a tab, the text with its line feeds written as "\n".
#include <cstdio>
#include <cwchar>
#include <set>
#include <string>

#include "dateien.h"
#include "fenster.h"
#include "systemtext.h"
#include "win32.h"

namespace {

struct Suche {
    std::set<HWND> bestaetigt;
    std::string protokoll;
};

std::string steuerText(HWND fenster, int id) {
    const HWND steuer = GetDlgItem(fenster, id);
    return steuer ? quendrel::stuetze::fensterText(steuer) : "";
}

std::string einzeilig(const std::string& text) {
    std::string ergebnis;
    for (char zeichen : text) {
        if (zeichen == '\r') continue;
        if (zeichen == '\n') ergebnis += "\\n";
        else ergebnis += zeichen;
    }
    return ergebnis;
}

bool istMeldung(HWND fenster) {
    // Longer class names are not the one asked for, however they end.
    wchar_t klasse[16] = {};
    GetClassNameW(fenster, klasse, 16);
    return std::wcscmp(klasse, L"#32770") == 0 && IsWindowVisible(fenster);
}

BOOL CALLBACK fensterPruefen(HWND fenster, LPARAM daten) {
    auto& suche = *reinterpret_cast<Suche*>(daten);
    if (!istMeldung(fenster) || !suche.bestaetigt.insert(fenster).second) return TRUE;
    // A message box keeps its text in the static control with the id 0xFFFF.
    const std::string zeile = quendrel::stuetze::fensterText(fenster) + "\t" +
                              einzeilig(steuerText(fenster, 0xFFFF)) + "\n";
    // The box is confirmed whether or not its line could be written.
    (void)quendrel::stuetze::dateiAnhaengen(suche.protokoll, zeile);
    PostMessageW(fenster, WM_COMMAND, IDOK, 0);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: boxen_bestaetigen.exe RECORD SECONDS\n");
        return 2;
    }
    Suche suche{{}, quendrel::win::schmal(argv[1])};
    if (auto angelegt = quendrel::stuetze::dateiAnhaengen(suche.protokoll, ""); !angelegt) {
        std::fprintf(stderr, "boxen_bestaetigen: %s\n", angelegt.fehler().c_str());
        return 1;
    }
    const ULONGLONG ende = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(argv[2])) * 1000;
    while (GetTickCount64() < ende) {
        EnumWindows(fensterPruefen, reinterpret_cast<LPARAM>(&suche));
        Sleep(100);
    }
    return 0;
}
