// Self-installation end to end: the real launcher, started from a download, copies itself into
// the case's LOCALAPPDATA, writes its icon, runs a recording powershell stand-in and says so;
// the installed copy skips all of it; a running installed copy is left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bytes.h"
#include "handle.h"
#include "harness.h"
#include "prozesse.h"
#include "symbol_daten.h"
#include "texte.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kUrl = "https://q.example";

std::string block() { return endBlock(std::string(R"({"url":")") + kUrl + R"("})"); }

// The script as the shortcuts need it; the paths are given already written as literals.
// clang-format off
std::string erwartetesSkript(const std::string& ordnerLiteral) {
    return "$shell = New-Object -ComObject WScript.Shell\n"
           "$ordnerListe = @([Environment]::GetFolderPath('Desktop'), "
           "(Join-Path ([Environment]::GetFolderPath('Programs')) ''))\n"
           "foreach ($ordner in $ordnerListe) {\n"
           "$link = $shell.CreateShortcut((Join-Path $ordner 'Quendrel.lnk'))\n"
           "$link.TargetPath = '" + ordnerLiteral + "\\Quendrel.exe'\n"
           "$link.IconLocation = '" + ordnerLiteral + "\\icon.ico'\n"
           "$link.WorkingDirectory = '" + ordnerLiteral + "'\n"
           "$link.Description = 'Quendrel'\n"
           "$link.Save()\n"
           "}";
}
// clang-format on

// The sizes of an ICO file whose every image is a 32-bit RGBA PNG; empty when it is not one.
std::set<unsigned> pngIconGroessen(const std::string& ico) {
    if (ico.size() < 6 || leLesen(ico, 0, 2) != 0 || leLesen(ico, 2, 2) != 1) return {};
    const std::uint32_t anzahl = leLesen(ico, 4, 2);
    if (ico.size() < 6 + 16 * anzahl) return {};
    std::set<unsigned> groessen;
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        const std::size_t e = 6 + 16 * i;
        const unsigned breite = leLesen(ico, e, 1) ? leLesen(ico, e, 1) : 256;
        const std::uint32_t laenge = leLesen(ico, e + 8, 4), anfang = leLesen(ico, e + 12, 4);
        if (leLesen(ico, e + 6, 2) != 32 || laenge < 26 ||
            std::uint64_t{anfang} + laenge > ico.size())
            return {};
        if (ico.compare(anfang, 8, "\x89PNG\r\n\x1a\n", 8) != 0 ||
            ico.compare(anfang + 12, 4, "IHDR") != 0)
            return {};
        if (beLesen(ico, anfang + 16, 4) != breite || beLesen(ico, anfang + 20, 4) != breite)
            return {};
        if (ico[anfang + 24] != 8 || ico[anfang + 25] != 6) return {};
        groessen.insert(breite);
    }
    return groessen.size() == anzahl ? groessen : std::set<unsigned>{};
}

std::size_t stelle(const Lauf& lauf, const Ereignis& gesucht) {
    for (std::size_t i = 0; i < lauf.ereignisse.size(); ++i)
        if (lauf.ereignisse[i].roh == gesucht.roh) return i;
    return lauf.ereignisse.size();
}

std::vector<std::string> sortiert(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

FILETIME geschrieben(const std::string& pfad) {
    WIN32_FILE_ATTRIBUTE_DATA daten{};
    GetFileAttributesExW(stuetze::w(pfad).c_str(), GetFileExInfoStandard, &daten);
    return daten.ftLastWriteTime;
}

// A program kept running from the installed copy's path, as when the user has the app open:
// its image holds the file. The stand-in waits on a box of its own that no watcher closes.
class LaufendeKopie {
public:
    LaufendeKopie(Fall& fall, const std::string& relativ) {
        const std::string pfad = fall.standInAblegen(relativ);
        fall.schreiben(pfad.substr(0, pfad.rfind('.')) + ".meldung", "läuft");
        auto gestartet = stuetze::prozessStarten(
            {.programm = pfad, .befehlszeile = "\"" + pfad + "\"", .flags = CREATE_NO_WINDOW});
        if (gestartet) prozess_ = std::move(gestartet).wert();
        else ADD_FAILURE() << "CreateProcessW " << gestartet.fehler();
    }
    ~LaufendeKopie() {
        if (!prozess_.prozess) return;
        TerminateProcess(prozess_.prozess.get(), 0);
        stuetze::endeAbwarten(prozess_.prozess, std::chrono::seconds(10));
    }
    LaufendeKopie(const LaufendeKopie&) = delete;
    LaufendeKopie& operator=(const LaufendeKopie&) = delete;

    bool laeuft() const { return prozess_.prozess && !stuetze::endeAbwarten(prozess_.prozess, {}); }

private:
    stuetze::Prozess prozess_;
};

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kMiB = 1ull << 20;

// The launcher as a download of 1 GiB: a hole after the program, the tail block at the very end.
// The file system keeps only the two ends; the launcher must still read every byte.
void aufEinGiBAuffuellen(const std::string& pfad, const std::string& anhang) {
    win::DateiHandle datei(CreateFileW(stuetze::w(pfad).c_str(), GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(datei) << pfad;
    DWORD n = 0;
    // Where the file system knows no sparse files the hole is written out; the test still holds.
    DeviceIoControl(datei.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &n, nullptr);
    LARGE_INTEGER stelle{};
    stelle.QuadPart = static_cast<LONGLONG>(kGiB - anhang.size());
    ASSERT_TRUE(SetFilePointerEx(datei.get(), stelle, nullptr, FILE_BEGIN));
    ASSERT_TRUE(
        WriteFile(datei.get(), anhang.data(), static_cast<DWORD>(anhang.size()), &n, nullptr));
}

// Whether two files hold the same bytes, read side by side a piece at a time.
bool gleicheBytes(const std::string& a, const std::string& b) {
    auto oeffnen = [](const std::string& pfad) {
        return CreateFileW(stuetze::w(pfad).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    };
    win::DateiHandle x(oeffnen(a)), y(oeffnen(b));
    if (!x || !y) return false;
    std::string stueckX(kMiB, '\0'), stueckY(kMiB, '\0');
    for (;;) {
        DWORD nx = 0, ny = 0;
        if (!ReadFile(x.get(), stueckX.data(), kMiB, &nx, nullptr) ||
            !ReadFile(y.get(), stueckY.data(), kMiB, &ny, nullptr) || nx != ny)
            return false;
        if (nx == 0) return true;
        if (stueckX.compare(0, nx, stueckY, 0, ny) != 0) return false;
    }
}

std::uint64_t dateiGroesse(const std::string& pfad) {
    WIN32_FILE_ATTRIBUTE_DATA daten{};
    if (!GetFileAttributesExW(stuetze::w(pfad).c_str(), GetFileExInfoStandard, &daten)) return 0;
    return (std::uint64_t{daten.nFileSizeHigh} << 32) | daten.nFileSizeLow;
}

// Two files of a GiB must not outlive the case, also when it fails.
struct Wegraeumen {
    std::vector<std::string> pfade;
    ~Wegraeumen() {
        for (const auto& pfad : pfade) DeleteFileW(stuetze::w(pfad).c_str());
    }
};

struct Ort {
    const char* name;
    const char* lokal;            // LOCALAPPDATA inside the case's folder
    const char* lokalAlsLiteral;  // the same, as it must stand inside the script's literals
};

class Heruntergeladen : public ::testing::TestWithParam<Ort> {};

TEST_P(Heruntergeladen, HeruntergeladeneKopieRichtetSichEinUndOeffnetDieApp) {
    Fall fall;
    const std::string geladen = fall.launcherAblegen(kDownload, block());
    fall.umgebungSetzen("LOCALAPPDATA", fall.pfad(GetParam().lokal));
    const std::string ordner = fall.pfad(GetParam().lokal) + "\\Quendrel";

    const Lauf lauf = fall.launcherStarten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    const auto kopie = fall.lesen(ordner + "\\Quendrel.exe");
    ASSERT_TRUE(kopie);
    EXPECT_TRUE(*kopie == fall.lesen(geladen))
        << "the copy is the running file, tail block included";
    const auto symbol = fall.lesen(ordner + "\\icon.ico");
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(*symbol == eingebautesSymbol());
    EXPECT_EQ(pngIconGroessen(*symbol), (std::set<unsigned>{16, 24, 32, 48, 64, 128, 256}));
    EXPECT_EQ(sortiert(fall.dateienUnter(ordner)),
              (std::vector<std::string>{"Quendrel.exe", "icon.ico"}))
        << "no temporary file left";

    const auto ps = lauf.starts("powershell.exe");
    ASSERT_EQ(ps.size(), 1u) << lauf.bericht();
    EXPECT_EQ(ps[0].argumente,
              (std::vector<std::string>{
                  "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                  erwartetesSkript(fall.pfad(GetParam().lokalAlsLiteral) + "\\Quendrel")}));
    EXPECT_TRUE(ps[0].versteckt());

    const auto boxen = lauf.boxen();
    ASSERT_EQ(boxen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(boxen[0].text, kEingerichtet);
    EXPECT_EQ(boxen[0].titel, "Quendrel");
    const auto reg = lauf.starts("reg.exe");
    ASSERT_FALSE(reg.empty()) << lauf.bericht();
    EXPECT_LT(stelle(lauf, ps[0]), stelle(lauf, boxen[0])) << lauf.bericht();
    EXPECT_LT(stelle(lauf, boxen[0]), stelle(lauf, reg[0]))
        << "the box is over before the browser lookup";

    // The app opens from this run, once: the installed copy was not started in its place.
    const auto url = lauf.starts("rundll32.exe");
    ASSERT_EQ(url.size(), 1u) << lauf.bericht();
    EXPECT_EQ(url[0].argumente, (std::vector<std::string>{"url.dll,FileProtocolHandler",
                                                          std::string(kUrl) + "/app"}));
    EXPECT_EQ(lauf.ereignisse.back().roh, url[0].roh);
}

INSTANTIATE_TEST_SUITE_P(
    Orte, Heruntergeladen,
    ::testing::Values(Ort{"schlicht", "local", "local"},
                      // Every quote PowerShell knows, each written twice, so the literal holds.
                      Ort{"Anfuehrungszeichen", "local\\O\u2019Brien's \u2018\u201A\u201B",
                          "local\\O\u2019\u2019Brien''s \u2018\u2018\u201A\u201A\u201B\u201B"}),
    [](const ::testing::TestParamInfo<Ort>& info) { return std::string(info.param.name); });

// Memory does not grow with the file: a download of 1 GiB is copied whole, byte for byte, while
// the launcher's working set stays small.
TEST(Installation, GrosseDateiWirdStueckweiseKopiert) {
    Fall fall;
    const std::string geladen = fall.launcherAblegen(kDownload);
    aufEinGiBAuffuellen(geladen, block());
    const std::string kopie = fall.pfad("local\\Quendrel\\Quendrel.exe");
    Wegraeumen weg{{geladen, kopie}};
    ASSERT_EQ(dateiGroesse(geladen), kGiB);

    const Lauf lauf = fall.launcherStarten(std::chrono::minutes(2));

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    const auto boxen = lauf.boxen();
    ASSERT_EQ(boxen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(boxen[0].text, kEingerichtet);
    EXPECT_EQ(dateiGroesse(kopie), kGiB);
    EXPECT_TRUE(gleicheBytes(kopie, geladen)) << "the copy is the download, tail block included";
    EXPECT_EQ(sortiert(fall.dateienUnter("local\\Quendrel")),
              (std::vector<std::string>{"Quendrel.exe", "icon.ico"}));
    EXPECT_GT(lauf.spitzeArbeitsspeicher, 0u) << "the working set could not be read";
    EXPECT_LT(lauf.spitzeArbeitsspeicher, 64 * kMiB);
    EXPECT_EQ(lauf.starts("rundll32.exe").size(), 1u) << lauf.bericht();
}

TEST(Installation, InstallierteKopieRichtetNichtsMehrEin) {
    Fall fall;
    fall.launcherAblegen(kDownload, block());
    ASSERT_TRUE(fall.launcherStarten().beendet);
    const std::string kopie = fall.pfad("local\\Quendrel\\Quendrel.exe");
    const std::string symbol = fall.pfad("local\\Quendrel\\icon.ico");
    const auto kopieVorher = fall.lesen(kopie);
    const FILETIME kopieZeit = geschrieben(kopie), symbolZeit = geschrieben(symbol);
    ASSERT_TRUE(kopieVorher);

    // Spelled differently on purpose: the launcher compares cleaned paths without case.
    const std::string anders = fall.pfad("LOCAL\\.\\quendrel\\QUENDREL.exe");
    const Lauf lauf = fall.ausfuehren(anders, "\"" + anders + "\"");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(lauf.starts("powershell.exe").empty()) << lauf.bericht();
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    EXPECT_EQ(lauf.starts("rundll32.exe").size(), 1u) << lauf.bericht();
    EXPECT_TRUE(fall.lesen(kopie) == kopieVorher);
    const FILETIME kopieNachher = geschrieben(kopie), symbolNachher = geschrieben(symbol);
    EXPECT_EQ(CompareFileTime(&kopieZeit, &kopieNachher), 0) << "the copy was not written again";
    EXPECT_EQ(CompareFileTime(&symbolZeit, &symbolNachher), 0) << "the icon was not written again";
    EXPECT_EQ(sortiert(fall.dateienUnter("local\\Quendrel")),
              (std::vector<std::string>{"Quendrel.exe", "icon.ico"}));
}

TEST(Installation, LaufendeInstallierteKopieBleibtUnberuehrt) {
    Fall fall;
    fall.launcherAblegen(kDownload, block());
    fall.schreiben("local\\Quendrel\\icon.ico", "altes Symbol");
    LaufendeKopie laufend(fall, "local\\Quendrel\\Quendrel.exe");
    ASSERT_TRUE(laufend.laeuft());
    const auto vorher = fall.lesen("local\\Quendrel\\Quendrel.exe");
    ASSERT_TRUE(vorher);

    const Lauf lauf = fall.launcherStarten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(laufend.laeuft());
    EXPECT_TRUE(fall.lesen("local\\Quendrel\\Quendrel.exe") == vorher) << "the old copy stays";
    EXPECT_EQ(fall.lesen("local\\Quendrel\\icon.ico"), "altes Symbol");
    EXPECT_EQ(sortiert(fall.dateienUnter("local\\Quendrel")),
              (std::vector<std::string>{"Quendrel.exe", "Quendrel.meldung", "icon.ico"}))
        << "no temporary file left";
    EXPECT_TRUE(lauf.starts("powershell.exe").empty()) << lauf.bericht();
    EXPECT_TRUE(lauf.boxen().empty()) << lauf.bericht();
    EXPECT_EQ(lauf.starts("rundll32.exe").size(), 1u) << "the run goes on to open the app";
}

// Installed from a folder whose server.json names the server: the record goes along beside the
// copy, and the copy keeps opening that server once the download's server.json is gone.
TEST(Installation, ServerJsonGehtMitInDenInstalliertenOrt) {
    Fall fall;
    fall.launcherAblegen(kDownload);
    fall.schreiben("Downloads\\server.json",
                   R"({"url":"https://json.example:8443/q","pin":"cGlu"})");
    const Lauf erster = fall.launcherStarten();
    ASSERT_TRUE(erster.beendet) << erster.bericht();
    ASSERT_EQ(erster.boxen().size(), 1u) << erster.bericht();
    EXPECT_EQ(erster.boxen()[0].text, kEingerichtet);
    EXPECT_EQ(fall.lesen("local\\Quendrel\\server.json"),
              R"({"pin":"cGlu","url":"https://json.example:8443/q"})");

    ASSERT_TRUE(DeleteFileW(stuetze::w(fall.pfad("Downloads\\server.json")).c_str()));
    const std::string kopie = fall.pfad("local\\Quendrel\\Quendrel.exe");
    const Lauf lauf = fall.ausfuehren(kopie, "\"" + kopie + "\"");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(lauf.boxen().empty()) << "no message: the copy has its address\n" << lauf.bericht();
    const auto url = lauf.starts("rundll32.exe");
    ASSERT_EQ(url.size(), 1u) << lauf.bericht();
    EXPECT_EQ(url[0].argumente, (std::vector<std::string>{"url.dll,FileProtocolHandler",
                                                          "https://json.example:8443/q/app"}));
}

}  // namespace
}  // namespace quendrel::e2e
