// Self-installation end to end: the real launcher, started from a download, copies itself into
// the case's LOCALAPPDATA, writes its icon, makes its shortcuts in the case's shell folders
// (read back by lnkinfo, a reader of link files nobody here wrote) and says so; the installed
// copy skips all of it; a running installed copy is left alone; the fresh links get the app
// window's id.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bytes.h"
#include "handle.h"
#include "harness.h"
#include "pfade.h"
#include "prozesse.h"
#include "symbol_daten.h"
#include "texte.h"
#include "../shared/quelldaten.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kUrl = "https://q.example";

std::string block() { return endBlock(std::string(R"({"url":")") + kUrl + R"("})"); }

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

// ---- the shortcuts, as a reader of link files finds them ----

// The fields of lnkinfo's report, "\tName\t\t: value" each; the first of each name, which for the
// fields read here is the link's own part of the report.
std::map<std::string, std::string> lnkinfoFelder(const std::string& bericht) {
    std::map<std::string, std::string> felder;
    std::size_t anfang = 0;
    for (std::size_t ende; anfang < bericht.size(); anfang = ende + 1) {
        ende = bericht.find('\n', anfang);
        if (ende == std::string::npos) ende = bericht.size();
        const std::string zeile = bericht.substr(anfang, ende - anfang);
        const std::size_t trenner = zeile.find(": ");
        const std::size_t name = zeile.find_first_not_of('\t');
        if (trenner == std::string::npos || name == std::string::npos || name > trenner) continue;
        const std::size_t nameEnde = zeile.find_last_not_of('\t', trenner - 1);
        felder.emplace(zeile.substr(name, nameEnde + 1 - name), zeile.substr(trenner + 2));
    }
    return felder;
}

// Whether the link file holds exactly the text as one of its Unicode strings: the count of its
// UTF-16 units, then the units, little-endian. Wine counts a terminating zero that it writes as
// well; the format itself has none, and either form is taken.
bool haeltUtf16Text(const std::string& link, const std::string& text) {
    const std::wstring weit = stuetze::w(text);
    std::string einheiten;
    for (const wchar_t c : weit) {
        einheiten += static_cast<char>(c & 0xFF);
        einheiten += static_cast<char>((c >> 8) & 0xFF);
    }
    const auto zahl = [](std::size_t n) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
    };
    const std::string ohneNull = zahl(weit.size()) + einheiten;
    const std::string mitNull = zahl(weit.size() + 1) + einheiten + std::string(2, '\0');
    return link.find(ohneNull) != std::string::npos || link.find(mitNull) != std::string::npos;
}

// How far lnkinfo can be the judge. Wine stores a target's own path in the ANSI code page alone,
// so only an ASCII path comes back exactly; and lnkinfo of Debian 12 misreads characters beyond
// the Basic Multilingual Plane, whose strings are then looked for in the file itself.
enum class Zeichen { ascii, unicode, jenseitsBmp };

void linkPruefen(Fall& fall, const std::string& link, const std::string& ordner, Zeichen zeichen) {
    SCOPED_TRACE(link);
    const auto inhalt = fall.lesen(link);
    ASSERT_TRUE(inhalt) << "no link";
    const auto unix = stuetze::unixPfad(link);
    ASSERT_TRUE(unix);
    const std::string bericht =
        fall.linuxAusgabe("/usr/bin/lnkinfo", std::vector<std::string>{*unix});
    auto felder = lnkinfoFelder(bericht);
    EXPECT_EQ(felder["Icon index"], "0") << bericht;
    if (zeichen == Zeichen::jenseitsBmp) {
        EXPECT_TRUE(haeltUtf16Text(*inhalt, "Quendrel")) << "description";
        EXPECT_TRUE(haeltUtf16Text(*inhalt, ordner)) << "working folder " << ordner;
        EXPECT_TRUE(haeltUtf16Text(*inhalt, ordner + "\\icon.ico")) << "icon location";
        return;
    }
    EXPECT_EQ(felder["Description"], "Quendrel") << bericht;
    EXPECT_EQ(felder["Working directory"], ordner) << bericht;
    EXPECT_EQ(felder["Icon location"], ordner + "\\icon.ico") << bericht;
    if (zeichen == Zeichen::ascii) {
        EXPECT_EQ(felder["Local path"], ordner + "\\Quendrel.exe") << bericht;
    }
}

struct Profil {
    const char* name;
    const char* benutzer;  // the user's folder name, which every path below holds
    Zeichen zeichen;
};

void PrintTo(const Profil& p, std::ostream* aus) { *aus << p.name; }

class Heruntergeladen : public ::testing::TestWithParam<Profil> {};

TEST_P(Heruntergeladen, HeruntergeladeneKopieRichtetSichEinUndOeffnetDieApp) {
    Fall fall;
    const std::string geladen = fall.launcherAblegen(kDownload, block());
    // A user profile of the case's own, as the shell and the environment give its folders.
    const std::string profil = fall.pfad(std::string("Users\\") + GetParam().benutzer);
    const std::string desktop = profil + "\\Desktop";
    const std::string programme =
        profil + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    for (const auto& o : {desktop, programme}) std::filesystem::create_directories(stuetze::w(o));
    fall.shellOrdnerSetzen(desktop, programme);
    fall.umgebungSetzen("LOCALAPPDATA", profil + "\\AppData\\Local");
    const std::string ordner = profil + "\\AppData\\Local\\Quendrel";
    // Were the launcher to run one, it would be this one, first on PATH.
    fall.standInAblegen("powershell.exe");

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

    EXPECT_EQ(fall.dateienUnter(desktop), std::vector<std::string>{"Quendrel.lnk"});
    EXPECT_EQ(fall.dateienUnter(programme), std::vector<std::string>{"Quendrel.lnk"});
    linkPruefen(fall, desktop + "\\Quendrel.lnk", ordner, GetParam().zeichen);
    linkPruefen(fall, programme + "\\Quendrel.lnk", ordner, GetParam().zeichen);
    EXPECT_TRUE(fall.dateienUnter("desktop").empty()) << "the case's default Desktop is unused";

    // The browser lookup and the URL handler, nothing else: no script host for the shortcuts.
    for (const auto& start : lauf.starts())
        EXPECT_TRUE(start.name == "reg.exe" || start.name == "rundll32.exe") << start.roh;

    const auto boxen = lauf.boxen();
    ASSERT_EQ(boxen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(boxen[0].text, kEingerichtet);
    EXPECT_EQ(boxen[0].titel, "Quendrel");
    const auto reg = lauf.starts("reg.exe");
    ASSERT_FALSE(reg.empty()) << lauf.bericht();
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
    Profile, Heruntergeladen,
    ::testing::Values(Profil{"schlicht", "ana", Zeichen::ascii},
                      // What a shell or a script language would take for its own.
                      Profil{"Sonderzeichen", "O'Brien $HOME `x`", Zeichen::ascii},
                      Profil{"Typografisch", "O\u2019Brien \u2018\u201A\u201B", Zeichen::unicode},
                      // Outside every ANSI code page, and beyond the BMP.
                      Profil{"Unicode", "\u0141ukasz \u00C7a\u011Flar \u65E5\u672C",
                             Zeichen::unicode},
                      Profil{"JenseitsBmp", "\u0141ukasz \u00C7a\u011Flar \u65E5\u672C \U0001F3A7",
                             Zeichen::jenseitsBmp}),
    [](const ::testing::TestParamInfo<Profil>& info) { return std::string(info.param.name); });

// A link left by an earlier installation is replaced; a shell folder that is not there is not
// made, and the other link comes about all the same.
TEST(Installation, VorhandenerLinkErsetztFehlenderOrdnerUebergangen) {
    Fall fall;
    fall.launcherAblegen(kDownload, block());
    fall.schreiben("startmenu\\Quendrel.lnk", "alt");
    fall.shellOrdnerSetzen("fehlt\\Desktop", "startmenu");

    const Lauf lauf = fall.launcherStarten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_FALSE(fall.gibtEs("fehlt"));
    linkPruefen(fall, fall.pfad("startmenu\\Quendrel.lnk"), fall.pfad("local\\Quendrel"),
                Zeichen::ascii);
    const auto boxen = lauf.boxen();
    ASSERT_EQ(boxen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(boxen[0].text, kEingerichtet);
}

// With a Chromium-family browser the run goes on to put the app window's id onto the links it has
// just made, through each link's property store (a stub in Wine: the id itself is checked over
// the fake), before the browser starts. The links still read as made, and the id is recorded
// beside the installed copy.
TEST(Installation, FrischeLinksBekommenDieKennungDesAppFensters) {
    Fall fall;
    fall.launcherAblegen(kDownload, block());
    for (const char* o : {"desktop", "startmenu"})
        std::filesystem::create_directories(stuetze::w(fall.pfad(o)));
    fall.shellOrdnerSetzen("desktop", "startmenu");
    const std::string chrome =
        fall.standInAblegen("local\\Google\\Chrome\\Application\\chrome.exe");

    const Lauf lauf = fall.launcherStarten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    const std::string ordner = fall.pfad("local\\Quendrel");
    for (const char* link : {"desktop\\Quendrel.lnk", "startmenu\\Quendrel.lnk"})
        linkPruefen(fall, fall.pfad(link), ordner, Zeichen::ascii);
    EXPECT_EQ(fall.lesen(ordner + "\\app-fenster"), "Chrome.q.example_/app.Profil.Default");
    const auto browser = lauf.starts("chrome.exe");
    ASSERT_EQ(browser.size(), 1u) << lauf.bericht();
    EXPECT_EQ(browser[0].programm, chrome);
}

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
    // The shortcuts of that first run go, so that any made again would show.
    ASSERT_EQ(fall.dateienUnter("desktop"), std::vector<std::string>{"Quendrel.lnk"});
    DeleteFileW(stuetze::w(fall.pfad("desktop\\Quendrel.lnk")).c_str());
    DeleteFileW(stuetze::w(fall.pfad("startmenu\\Quendrel.lnk")).c_str());
    const std::string kopie = fall.pfad("local\\Quendrel\\Quendrel.exe");
    const std::string symbol = fall.pfad("local\\Quendrel\\icon.ico");
    const auto kopieVorher = fall.lesen(kopie);
    const FILETIME kopieZeit = geschrieben(kopie), symbolZeit = geschrieben(symbol);
    ASSERT_TRUE(kopieVorher);

    // Spelled differently on purpose: the launcher compares cleaned paths without case.
    const std::string anders = fall.pfad("LOCAL\\.\\quendrel\\QUENDREL.exe");
    const Lauf lauf = fall.ausfuehren(anders, "\"" + anders + "\"");

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(fall.dateienUnter("desktop").empty()) << "no shortcut made again";
    EXPECT_TRUE(fall.dateienUnter("startmenu").empty()) << "no shortcut made again";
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
    EXPECT_TRUE(fall.dateienUnter("desktop").empty()) << "no shortcut without a copy";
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
    // The record as read, not the file's bytes: the launcher writes its own.
    EXPECT_EQ(fall.lesen("local\\Quendrel\\server.json"), urlJson("https://json.example:8443/q"));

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
