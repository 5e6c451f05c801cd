// Code-page text from the consoles of child programs, made UTF-8 by the Win32 layer.
#include <gtest/gtest.h>

#include "browser.h"
#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

TEST(Codeseite, WirdUtf8) {
    struct Fall {
        UINT codeseite;
        std::string text;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {437, "C:\\J\x81rgen Gr\x94\xe1", "C:\\Jürgen Größ"},
        {850, "C:\\J\x81rgen Gr\x94\xe1", "C:\\Jürgen Größ"},
        // Where the two differ: a box-drawing piece in 437, a dotless i in 850.
        {437, "\xd5", "╒"},
        {850, "\xd5", "ı"},
        {1252, "J\xfcrgen", "Jürgen"},
        {850, "", ""},
        {850, std::string("a\0b", 3), std::string("a\0b", 3)},
        // A code page the system does not know leaves the bytes as they are.
        {12345, "J\x81rgen", "J\x81rgen"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(win::ausCodeseite(f.text, f.codeseite), f.erwartet)
            << f.codeseite << " " << f.text;
}

TEST(Codeseite, OemIstDieDesSystems) {
    const std::string text = "\x81\x94\xe1\xd5\xb5";
    EXPECT_EQ(WindowsSystem().ausOemCodeseite(text), win::ausCodeseite(text, GetOEMCP()));
}

// What the launcher relies on: reg, started hidden with its output collected, prints a value
// with umlauts in the OEM code page, and the conversion gives the value back.
TEST(Codeseite, RegDrucktInDerOemCodeseite) {
    const std::wstring schluessel =
        L"Software\\QuendrelTest-" + std::to_wstring(GetCurrentProcessId());
    const std::string wert = "C:\\Users\\Jürgen Größ\\AppData\\Local\\chrome.exe";
    const std::wstring breit = w(wert);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, schluessel.c_str(), L"Pfad", REG_SZ, breit.c_str(),
                              static_cast<DWORD>((breit.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    WindowsSystem system;
    auto ausgabe = system.starten(versteckt(Start{
        .programm = "reg",
        .argumente = {"query", "HKCU\\" + win::schmal(schluessel), "/v", "Pfad"},
        .warten = Warten::mitAusgabe,
    }));
    RegDeleteTreeW(HKEY_CURRENT_USER, schluessel.c_str());

    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    EXPECT_EQ(text::istUtf8(*ausgabe), GetOEMCP() == CP_UTF8) << *ausgabe;
    EXPECT_EQ(regWert(system.ausOemCodeseite(*ausgabe)), wert) << *ausgabe;
}

}  // namespace
}  // namespace quendrel::test
