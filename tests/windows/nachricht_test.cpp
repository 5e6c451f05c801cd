// The message box, as a user would see it: a helper thread finds the box, reads it and presses OK.
// A hook on the showing thread itself looks at what only that thread can see while the box is up:
// its activation context.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fenster.h"
#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

// What the showing thread had active while the box was up; activation contexts are per thread.
struct InnenSicht {
    bool gesehen = false;
    HANDLE vorher = nullptr;               // the thread's context before the box
    HANDLE waehrend = nullptr;             // ... while the box was being activated
    HANDLE nachher = nullptr;              // ... after the box
    std::wstring manifest;                 // where the context while the box was up came from
    std::vector<std::wstring> baugruppen;  // the assemblies in it, as the system spells them
    DPI_AWARENESS_CONTEXT dpi = nullptr;   // the box window's own DPI awareness
};

struct GeseheneBox {
    bool gefunden = false;
    std::string titel;
    std::string text;
    bool ok = false;
    bool abbrechen = false;
    InnenSicht innen;
};

// From user32 by name: the DPI functions are newer than the headers' API level here, and older
// Windows lacks some of them.
template <class Typ>
Typ user32Funktion(const char* name) {
    return reinterpret_cast<Typ>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

HANDLE aktuellerKontext() {
    HANDLE kontext = nullptr;
    if (!GetCurrentActCtx(&kontext)) return nullptr;
    ReleaseActCtx(kontext);  // only compared by value, never used after
    return kontext;
}

std::wstring wurzelManifest(HANDLE kontext) {
    std::vector<char> puffer(64 * 1024);
    SIZE_T noetig = 0;
    if (!QueryActCtxW(0, kontext, nullptr, ActivationContextDetailedInformation, puffer.data(),
                      puffer.size(), &noetig))
        return {};
    auto* info = reinterpret_cast<ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(puffer.data());
    return info->lpRootManifestPath ? info->lpRootManifestPath : L"";
}

std::vector<std::wstring> baugruppen(HANDLE kontext) {
    std::vector<std::wstring> namen;
    std::vector<char> puffer(64 * 1024);
    for (DWORD index = 1; index < 64; ++index) {
        SIZE_T noetig = 0;
        if (!QueryActCtxW(0, kontext, &index, AssemblyDetailedInformationInActivationContext,
                          puffer.data(), puffer.size(), &noetig))
            break;
        auto* info =
            reinterpret_cast<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(puffer.data());
        namen.push_back(info->lpAssemblyEncodedAssemblyIdentity
                            ? info->lpAssemblyEncodedAssemblyIdentity
                            : L"");
    }
    return namen;
}

InnenSicht* gInnen = nullptr;

LRESULT CALLBACK beimAktivieren(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && gInnen && !gInnen->gesehen) {
        wchar_t klasse[32] = {};
        GetClassNameW(reinterpret_cast<HWND>(wparam), klasse, 32);
        if (std::wstring(klasse) == L"#32770") {
            gInnen->gesehen = true;
            using Typ = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
            if (auto dpi = user32Funktion<Typ>("GetWindowDpiAwarenessContext"))
                gInnen->dpi = dpi(reinterpret_cast<HWND>(wparam));
            if (GetCurrentActCtx(&gInnen->waehrend) && gInnen->waehrend) {
                gInnen->manifest = wurzelManifest(gInnen->waehrend);
                gInnen->baugruppen = baugruppen(gInnen->waehrend);
                ReleaseActCtx(gInnen->waehrend);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Shows the box and, from another thread, reads the first dialog of this process that appears.
GeseheneBox zeigenUndLesen(const std::string& text, const std::string& titel) {
    GeseheneBox gesehen;
    std::atomic<bool> fertig{false};
    std::thread leser([&] {
        for (int i = 0; i < 400 && !fertig; ++i) {
            HWND box = nullptr;
            while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
                DWORD prozess = 0;
                GetWindowThreadProcessId(box, &prozess);
                if (prozess == GetCurrentProcessId() && IsWindowVisible(box)) break;
            }
            if (box) {
                gesehen.gefunden = true;
                gesehen.titel = stuetze::fensterText(box);
                if (HWND feld = GetDlgItem(box, 0xFFFF)) gesehen.text = stuetze::fensterText(feld);
                gesehen.ok = GetDlgItem(box, IDOK) != nullptr;
                gesehen.abbrechen = GetDlgItem(box, IDCANCEL) != nullptr &&
                                    IsWindowVisible(GetDlgItem(box, IDCANCEL));
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(25);
        }
    });
    gesehen.innen.vorher = aktuellerKontext();
    gInnen = &gesehen.innen;
    HHOOK haken = SetWindowsHookExW(WH_CBT, beimAktivieren, nullptr, GetCurrentThreadId());
    WindowsSystem().nachrichtZeigen(text, titel, 0x40);
    if (haken) UnhookWindowsHookEx(haken);
    gInnen = nullptr;
    gesehen.innen.nachher = aktuellerKontext();
    fertig = true;
    leser.join();
    return gesehen;
}

TEST(Nachricht, ZeigtTextUndTitelMitEinemKnopf) {
    GeseheneBox box = zeigenUndLesen("Erste Zeile\nzweite: äöü €", "Quendrel");
    ASSERT_TRUE(box.gefunden);
    EXPECT_EQ(box.titel, "Quendrel");
    EXPECT_EQ(box.text, "Erste Zeile\nzweite: äöü €");
    EXPECT_TRUE(box.ok);
    EXPECT_FALSE(box.abbrechen);
}

TEST(Nachricht, TextMitNullzeichenBleibtLeer) {
    GeseheneBox box = zeigenUndLesen(std::string("vor\0nach", 8), "Quendrel");
    ASSERT_TRUE(box.gefunden);
    EXPECT_EQ(box.titel, "Quendrel");
    EXPECT_EQ(box.text, "");
}

TEST(Nachricht, BoxStehtImStilKontextAusDemManifestDerShell) {
    GeseheneBox box = zeigenUndLesen("Stil", "Quendrel");
    ASSERT_TRUE(box.gefunden);
    ASSERT_TRUE(box.innen.gesehen) << "the hook never saw the box activated";
    ASSERT_NE(box.innen.waehrend, nullptr) << "no activation context while the box was up";
    EXPECT_NE(box.innen.waehrend, box.innen.vorher);
    const std::string manifest = win::schmal(box.innen.manifest);
    EXPECT_TRUE(text::gleichOhneGross(manifest, stuetze::systemOrdner() + "\\shell32.dll"))
        << manifest;
    // Only around the box: afterwards the thread is back where it was.
    EXPECT_EQ(box.innen.nachher, box.innen.vorher);
    // Windows' manifest there names the common controls 6 as its dependency; Wine 8's names only
    // the library itself, so there the context holds that one assembly and nothing else.
    ASSERT_FALSE(box.innen.baugruppen.empty());
    if (!unterWine()) {
        bool v6 = false;
        for (const auto& b : box.innen.baugruppen)
            v6 |= b.find(L"Microsoft.Windows.Common-Controls") != std::wstring::npos &&
                  b.find(L"version=\"6.") != std::wstring::npos;
        EXPECT_TRUE(v6);
    }
}

TEST(Nachricht, BoxUndProzessSindProMonitorBewusst) {
    GeseheneBox box = zeigenUndLesen("Schärfe", "Quendrel");
    ASSERT_TRUE(box.gefunden);
    ASSERT_TRUE(box.innen.gesehen);
    using Holen = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using Art = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using Gleich = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    using Gueltig = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using Setzen = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto holen = user32Funktion<Holen>("GetThreadDpiAwarenessContext");
    auto art = user32Funktion<Art>("GetAwarenessFromDpiAwarenessContext");
    auto gleich = user32Funktion<Gleich>("AreDpiAwarenessContextsEqual");
    auto gueltig = user32Funktion<Gueltig>("IsValidDpiAwarenessContext");
    auto setzen = user32Funktion<Setzen>("SetProcessDpiAwarenessContext");
    if (!holen || !art || !gleich || !gueltig || !setzen) GTEST_SKIP() << "older than Windows 10";
    // This thread never set its own, so it reports the process's awareness.
    DPI_AWARENESS_CONTEXT prozess = holen();
    EXPECT_EQ(art(prozess), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(art(box.innen.dpi), DPI_AWARENESS_PER_MONITOR_AWARE);
    // Wine 8 starts every process per-monitor aware (version 1) and does not know version 2.
    if (gueltig(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
        EXPECT_TRUE(gleich(prozess, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
        EXPECT_TRUE(gleich(box.innen.dpi, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    }
    // Fixed for the process: no later call changes it.
    SetLastError(0);
    EXPECT_FALSE(setzen(DPI_AWARENESS_CONTEXT_UNAWARE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace quendrel::test
