// What the launcher relies on from the system's own reg: `reg export`, started hidden and waited
// for as the launcher starts it, writes every string value of the key so that the reader of the
// file gives it back exactly, whatever characters it holds, and passes over every other type.
#include <gtest/gtest.h>

#include "reg_datei.h"
#include "testumfeld.h"

namespace quendrel::test {
namespace {

// A key under HKCU of the test's own, removed again on every way out.
class TestSchluessel {
public:
    TestSchluessel() : name_(L"Software\\QuendrelTest-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    }
    ~TestSchluessel() { RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str()); }
    TestSchluessel(const TestSchluessel&) = delete;
    TestSchluessel& operator=(const TestSchluessel&) = delete;

    std::string voll() const { return "HKEY_CURRENT_USER\\" + win::schmal(name_); }

    void setzen(const std::wstring& unter, const wchar_t* wert, DWORD typ, const void* daten,
                std::size_t bytes) {
        const std::wstring schluessel = unter.empty() ? name_ : name_ + L"\\" + unter;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, schluessel.c_str(), wert, typ, daten,
                                  static_cast<DWORD>(bytes)),
                  ERROR_SUCCESS);
    }
    void text(const std::wstring& unter, const wchar_t* wert, const std::string& inhalt,
              DWORD typ = REG_SZ) {
        const std::wstring breit = w(inhalt);
        setzen(unter, wert, typ, breit.c_str(), (breit.size() + 1) * sizeof(wchar_t));
    }

private:
    std::wstring name_;
};

// The file as the launcher gets it: made fresh, written over by reg, read, removed.
std::optional<std::vector<RegWert>> exportieren(const std::string& schluessel) {
    WindowsSystem system;
    const std::string datei = pfad::verbinden(
        {system.tempOrdner(), "QuendrelTest-" + std::to_string(GetCurrentProcessId()) + ".reg"});
    system.dateiLoeschen(datei);
    if (!system.dateiNeuAnlegen(datei)) return std::nullopt;
    (void)system.starten(versteckt(Start{
        .programm = "reg",
        .argumente = {"export", schluessel, datei, "/y"},
        .warten = Warten::bisEnde,
    }));
    auto inhalt = system.dateiLesen(datei, 1 << 20);
    system.dateiLoeschen(datei);
    if (!inhalt) return std::nullopt;
    // A file reg left untouched is empty, which holds no values.
    if (inhalt->empty()) return std::vector<RegWert>{};
    const auto text = ausUtf16Datei(*inhalt);
    if (!text) return std::nullopt;
    return regDateiLesen(*text);
}

TEST(RegExport, JederZeichenkettenwertGenau) {
    TestSchluessel k;
    const std::string progId = "Łukasz Дмитрий 日本 😀 \"q\" \\x";
    const std::string befehl =
        "\"C:\\Users\\Łukasz Дмитрий 日本\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe\" "
        "--single-argument %1";
    k.text(L"", L"ProgId", progId);
    k.text(L"", nullptr, befehl);
    k.text(L"", L"Zeilen", "a\nb\tc");
    // Other types, long enough for reg to wrap their hex over several lines.
    k.text(L"", L"Pfad", "%LOCALAPPDATA%\\Google\\Chrome\\Application\\chrome.exe --x %1",
           REG_EXPAND_SZ);
    const std::string bytes(100, '"');
    k.setzen(L"", L"Bin", REG_BINARY, bytes.data(), bytes.size());
    const DWORD zahl = 5;
    k.setzen(L"", L"Zahl", REG_DWORD, &zahl, sizeof zahl);
    k.text(L"Unter\\ProgId", L"ProgId", "ChromeHTML");

    const auto werte = exportieren(k.voll());

    ASSERT_TRUE(werte);
    EXPECT_EQ(regZeichenkette(*werte, k.voll(), "ProgId"), progId);
    EXPECT_EQ(regZeichenkette(*werte, k.voll(), ""), befehl);
    EXPECT_EQ(regZeichenkette(*werte, k.voll(), "Zeilen"), "a\nb\tc");
    EXPECT_EQ(regZeichenkette(*werte, k.voll() + "\\Unter\\ProgId", "ProgId"), "ChromeHTML");
    // Stored as REG_EXPAND_SZ, the path gives no string, and no wrapped line gives one either.
    EXPECT_EQ(regZeichenkette(*werte, k.voll(), "Pfad"), "");
    EXPECT_EQ(werte->size(), 4u);
}

// A key that is not there: reg leaves the file as the launcher made it.
TEST(RegExport, OhneSchluesselBleibtDieDateiLeer) {
    TestSchluessel k;
    const auto werte = exportieren(k.voll());
    ASSERT_TRUE(werte);
    EXPECT_TRUE(werte->empty());
}

}  // namespace
}  // namespace quendrel::test
