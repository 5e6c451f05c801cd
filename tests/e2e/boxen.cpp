#include "boxen.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "dateien.h"
#include "fenster.h"
#include "handle.h"
#include "systemtext.h"

namespace quendrel::e2e {

namespace {

std::wstring fensterKlasse(HWND fenster) {
    wchar_t klasse[64];
    const int n = GetClassNameW(fenster, klasse, 64);
    return {klasse, static_cast<std::size_t>(n > 0 ? n : 0)};
}

// The box's text lives in a static control of id 0xFFFF, in Windows as in Wine.
std::string boxText(HWND box) {
    HWND feld = GetDlgItem(box, 0xFFFF);
    return feld ? stuetze::fensterText(feld) : "";
}

bool sichtbar(HWND fenster) { return (GetWindowLongW(fenster, GWL_STYLE) & WS_VISIBLE) != 0; }

struct BoxInhalt {
    bool symbol = false;
    bool infoSymbol = false;
    bool warnSymbol = false;
    std::vector<int> knoepfe;
    HWND symbolFeld = nullptr;
};

BOOL CALLBACK kindPruefen(HWND kind, LPARAM daten) {
    auto& inhalt = *reinterpret_cast<BoxInhalt*>(daten);
    if (!sichtbar(kind)) return TRUE;
    const std::wstring klasse = fensterKlasse(kind);
    if (_wcsicmp(klasse.c_str(), L"Button") == 0) {
        inhalt.knoepfe.push_back(GetDlgCtrlID(kind));
    } else if (_wcsicmp(klasse.c_str(), L"Static") == 0 &&
               (GetWindowLongW(kind, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
               SendMessageW(kind, STM_GETICON, 0, 0) != 0) {
        inhalt.symbol = true;
        inhalt.symbolFeld = kind;
    }
    return TRUE;
}

// The icon handle belongs to the box's process and cannot be read here; what can be compared is
// what reached the screen. The control is grabbed from the screen and set against the system
// icons drawn here on the same background; the closest one tells which icon the box shows.
double abweichung(HDC bildschirm, const RECT& feld, LPCWSTR vergleichsSymbol) {
    const int breite = feld.right - feld.left, hoehe = feld.bottom - feld.top;
    if (breite <= 0 || hoehe <= 0) return 1.0;
    HDC speicher = CreateCompatibleDC(bildschirm);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = breite;
    info.bmiHeader.biHeight = -hoehe;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bitsA = nullptr;
    void* bitsB = nullptr;
    HBITMAP a = CreateDIBSection(speicher, &info, DIB_RGB_COLORS, &bitsA, nullptr, 0);
    HBITMAP b = CreateDIBSection(speicher, &info, DIB_RGB_COLORS, &bitsB, nullptr, 0);
    double ergebnis = 1.0;
    if (a && b) {
        HGDIOBJ alt = SelectObject(speicher, a);
        BitBlt(speicher, 0, 0, breite, hoehe, bildschirm, feld.left, feld.top, SRCCOPY);
        const auto* pa = static_cast<const std::uint32_t*>(bitsA);
        const std::uint32_t hintergrund = pa[0];
        SelectObject(speicher, b);
        auto* pb = static_cast<std::uint32_t*>(bitsB);
        std::fill(pb, pb + breite * hoehe, hintergrund);
        DrawIconEx(speicher, 0, 0, LoadIconW(nullptr, vergleichsSymbol), 0, 0, 0, nullptr,
                   DI_NORMAL | DI_DEFAULTSIZE);
        GdiFlush();
        int verschieden = 0, zaehlbar = 0;
        for (int i = 0; i < breite * hoehe; ++i) {
            const bool leerA = (pa[i] & 0xFFFFFF) == (hintergrund & 0xFFFFFF);
            const bool leerB = (pb[i] & 0xFFFFFF) == (hintergrund & 0xFFFFFF);
            if (leerA && leerB) continue;
            ++zaehlbar;
            if ((pa[i] & 0xFFFFFF) != (pb[i] & 0xFFFFFF)) ++verschieden;
        }
        if (zaehlbar > 0) ergebnis = static_cast<double>(verschieden) / zaehlbar;
        SelectObject(speicher, alt);
    }
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    DeleteDC(speicher);
    return ergebnis;
}

// Whether the control shows `gesucht` of the system's four box icons: close to it, and closer
// than to any other.
bool zeigtSymbol(HWND feld, LPCWSTR gesucht) {
    RECT r;
    if (!GetWindowRect(feld, &r)) return false;
    HDC bildschirm = GetDC(nullptr);
    const double naehe = abweichung(bildschirm, r, gesucht);
    bool besser = naehe < 0.1;
    for (LPCWSTR anderes : {IDI_INFORMATION, IDI_WARNING, IDI_ERROR, IDI_QUESTION}) {
        if (anderes != gesucht) besser = besser && naehe < abweichung(bildschirm, r, anderes);
    }
    ReleaseDC(nullptr, bildschirm);
    return besser;
}

std::string boxEintrag(HWND box) {
    BoxInhalt inhalt;
    EnumChildWindows(box, kindPruefen, reinterpret_cast<LPARAM>(&inhalt));
    if (inhalt.symbolFeld) {
        // Let it paint before the screen is read.
        for (int i = 0; i < 50 && !inhalt.infoSymbol && !inhalt.warnSymbol; ++i) {
            inhalt.infoSymbol = zeigtSymbol(inhalt.symbolFeld, IDI_INFORMATION);
            inhalt.warnSymbol = zeigtSymbol(inhalt.symbolFeld, IDI_WARNING);
            if (!inhalt.infoSymbol && !inhalt.warnSymbol) Sleep(10);
        }
    }
    std::sort(inhalt.knoepfe.begin(), inhalt.knoepfe.end());
    nlohmann::json eintrag = {{"art", "box"},
                              {"titel", stuetze::fensterText(box)},
                              {"text", boxText(box)},
                              {"symbol", inhalt.symbol},
                              {"infoSymbol", inhalt.infoSymbol},
                              {"warnSymbol", inhalt.warnSymbol},
                              {"knoepfe", inhalt.knoepfe}};
    return eintrag.dump(-1, ' ', true) + "\n";
}

BOOL CALLBACK sammeln(HWND fenster, LPARAM daten) {
    reinterpret_cast<std::vector<HWND>*>(daten)->push_back(fenster);
    return TRUE;
}

}  // namespace

BoxWaechter::BoxWaechter(HANDLE job, DWORD hauptProzess, std::string aufzeichnung)
    : job_(job), haupt_(hauptProzess), aufzeichnung_(std::move(aufzeichnung)),
      faden_([this] { laufen(); }) {}

BoxWaechter::~BoxWaechter() {
    halt_ = true;
    faden_.join();
}

bool BoxWaechter::gehoertDazu(DWORD prozess) const {
    if (prozess == haupt_) return true;
    if (!job_) return false;
    win::KernHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, prozess));
    if (!h) return false;
    BOOL drin = FALSE;
    IsProcessInJob(h.get(), job_, &drin);
    return drin;
}

void BoxWaechter::runde() {
    std::vector<HWND> fenster;
    EnumWindows(sammeln, reinterpret_cast<LPARAM>(&fenster));
    for (HWND box : fenster) {
        if (erledigt_.count(box) || fensterKlasse(box) != L"#32770" || !IsWindowVisible(box))
            continue;
        DWORD prozess = 0;
        GetWindowThreadProcessId(box, &prozess);
        if (!gehoertDazu(prozess)) continue;
        erledigt_.insert(box);
        if (auto ok = stuetze::dateiAnhaengen(aufzeichnung_, boxEintrag(box)); !ok)
            throw std::runtime_error(ok.fehler());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

void BoxWaechter::laufen() {
    while (!halt_) {
        runde();
        Sleep(15);
    }
    runde();
}

}  // namespace quendrel::e2e
