// Self-installation end to end: the real launcher, started from a download, copies itself into
// the case's XDG data home, writes the logo into the hicolor theme and its desktop entry (also on
// the desktop when there is one), runs the desktop's tools and says so; the installed copy, run
// again, only opens the app.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fall.h"
#include "../shared/quelldaten.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kUrl = "https://q.example";
constexpr const char* kEingerichtet =
    "Quendrel wurde eingerichtet.\n\n"
    "Ab jetzt startest du die App über das Symbol im Anwendungsmenü oder auf dem Desktop. "
    "Die heruntergeladene Datei kannst du löschen.";

std::string block() { return endBlock(std::string(R"({"url":")") + kUrl + R"("})"); }

const std::vector<unsigned> kGroessen = {16, 24, 32, 48, 64, 128, 256};

std::string pngOrt(unsigned n) {
    return "icons/hicolor/" + std::to_string(n) + "x" + std::to_string(n) + "/apps/quendrel.png";
}

// Everything the installation leaves in the data home, and nothing else: no temporary file.
std::vector<std::string> installierteDateien() {
    std::vector<std::string> dateien = {"applications/quendrel.desktop", "quendrel/quendrel",
                                        "icons/hicolor/scalable/apps/quendrel.svg"};
    for (unsigned n : kGroessen) dateien.push_back(pngOrt(n));
    std::sort(dateien.begin(), dateien.end());
    return dateien;
}

std::uint32_t le(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// The PNG images of the logo's ICO file by size: what the launcher must write out unchanged.
std::map<unsigned, std::string> icoBilder() {
    const auto ico = dateiInhalt(quelle("launcher/icon.ico"));
    std::map<unsigned, std::string> bilder;
    if (!ico) return bilder;
    for (std::uint32_t i = 0; i < le(*ico, 4, 2); ++i) {
        const std::size_t e = 6 + 16 * i;
        const unsigned breite = le(*ico, e, 1) ? le(*ico, e, 1) : 256;
        bilder[breite] = ico->substr(le(*ico, e + 12, 4), le(*ico, e + 8, 4));
    }
    return bilder;
}

// The keys of the [Desktop Entry] group, as written.
std::map<std::string, std::string> eintragsSchluessel(const std::string& eintrag) {
    std::map<std::string, std::string> werte;
    std::size_t anfang = 0;
    bool inGruppe = false;
    while (anfang < eintrag.size()) {
        auto ende = eintrag.find('\n', anfang);
        if (ende == std::string::npos) ende = eintrag.size();
        const std::string zeile = eintrag.substr(anfang, ende - anfang);
        anfang = ende + 1;
        if (!zeile.empty() && zeile.front() == '[') inGruppe = zeile == "[Desktop Entry]";
        else if (const auto gleich = zeile.find('='); inGruppe && gleich != std::string::npos)
            werte[zeile.substr(0, gleich)] = zeile.substr(gleich + 1);
    }
    return werte;
}

// Debian's own validator, never one from the case's PATH.
void gueltigerEintrag(const std::string& pfad) {
    const Ausgang geprueft = ausfuehren({"/usr/bin/desktop-file-validate", pfad});
    EXPECT_EQ(geprueft.status, 0) << geprueft.ausgabe;
    EXPECT_EQ(geprueft.ausgabe.find("error"), std::string::npos) << geprueft.ausgabe;
}

// What a download's first start must leave: the copy, the logo, the entry, the tools run, the
// message, then the app.
void richtigEingerichtet(const Fall& fall, const Lauf& lauf, const std::string& daten,
                         const std::string& exec) {
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(fall.dateienUnter(daten), installierteDateien());

    const auto kopie = fall.lesen(daten + "/quendrel/quendrel");
    ASSERT_TRUE(kopie);
    EXPECT_TRUE(*kopie == fall.lesen(kDownload)) << "the copy is the running file, block included";
    EXPECT_EQ(fall.modus(daten + "/quendrel/quendrel"), 0755);

    const auto bilder = icoBilder();
    ASSERT_EQ(bilder.size(), kGroessen.size());
    for (unsigned n : kGroessen)
        EXPECT_TRUE(fall.lesen(daten + "/" + pngOrt(n)) == bilder.at(n)) << n << " px";
    EXPECT_TRUE(fall.lesen(daten + "/icons/hicolor/scalable/apps/quendrel.svg") ==
                dateiInhalt(quelle("launcher/icon/quendrel.svg")));

    const std::string entry = daten + "/applications/quendrel.desktop";
    const auto eintrag = fall.lesen(entry);
    ASSERT_TRUE(eintrag);
    EXPECT_EQ(eintrag->rfind("[Desktop Entry]\n", 0), 0u) << *eintrag;
    auto werte = eintragsSchluessel(*eintrag);
    EXPECT_FALSE(werte["Comment"].empty()) << *eintrag;
    werte.erase("Comment");
    werte.erase("Version");
    EXPECT_EQ(werte, (std::map<std::string, std::string>{
                         {"Type", "Application"},
                         {"Name", "Quendrel"},
                         {"Exec", exec},
                         {"Icon", "quendrel"},
                         {"Terminal", "false"},
                         {"Categories", "Network;Chat;InstantMessaging;"},
                     }))
        << *eintrag;
    gueltigerEintrag(fall.pfad(entry));

    const auto datenbank = lauf.starts("update-desktop-database");
    ASSERT_EQ(datenbank.size(), 1u) << lauf.bericht();
    EXPECT_EQ(datenbank[0].argumente.back(), fall.pfad(daten + "/applications"));
    const auto symbole = lauf.starts("gtk-update-icon-cache");
    ASSERT_EQ(symbole.size(), 1u) << lauf.bericht();
    EXPECT_EQ(symbole[0].argumente.back(), fall.pfad(daten + "/icons/hicolor"));

    // No display: the message on standard error, and then the app.
    EXPECT_EQ(lauf.fehler, std::string(kEingerichtet) + "\n");
    const auto oeffnen = lauf.starts("xdg-open");
    ASSERT_EQ(oeffnen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(oeffnen[0].argumente, std::vector<std::string>{std::string(kUrl) + "/app"});
}

// ---- from a download -----------------------------------------------------------------------

// The copy is 0755 whatever the user's mask: a mask of 077 must not keep it from running.
TEST(Installation, HeruntergeladeneKopieRichtetSichEin) {
    for (const mode_t maske : {022, 077}) {
        SCOPED_TRACE("umask 0" + std::to_string(maske >> 3 & 7) + std::to_string(maske & 7));
        Fall fall;
        fall.umaskSetzen(maske);
        fall.launcherStempeln(kDownload, kUrl, "");
        const Lauf lauf = fall.starten();
        richtigEingerichtet(fall, lauf, "data", execWort(fall.pfad("data/quendrel/quendrel")));
        // Without a desktop folder there is nothing to mark trusted.
        EXPECT_TRUE(lauf.starts("gio").empty()) << lauf.bericht();
        EXPECT_EQ(fall.dateienUnter("home"), std::vector<std::string>{"Downloads/quendrel"});
    }
}

// Where the data home is when XDG_DATA_HOME gives none: $HOME/.local/share. The home holds
// characters the Exec key must quote and escape.
TEST(Installation, OhneXdgDataHomeUnterHome) {
    for (const char* wert : {static_cast<const char*>(nullptr), "", "relativ/share"}) {
        SCOPED_TRACE(wert ? std::string("XDG_DATA_HOME=") + wert : "XDG_DATA_HOME undefined");
        Fall fall;
        const std::string heim = "home/Jo $x 100%";
        fall.umgebungSetzen("HOME", fall.pfad(heim));
        fall.umgebungSetzen("XDG_DATA_HOME",
                            wert ? std::optional<std::string>(wert) : std::nullopt);
        fall.launcherAblegen(kDownload, block());
        const Lauf lauf = fall.starten();
        // Written out once: the quoting of '$' (escaped twice) and '%' (doubled), and the shell
        // that starts a path holding '%', which GLib would not find as it stands.
        const std::string exec =
            R"(/bin/sh -c "exec \\"\\$0\\"" )" +
            execWort(fall.pfad("home/Jo $x 100%/.local/share/quendrel/quendrel"));
        EXPECT_NE(exec.find("/home/Jo \\\\$x 100%%/.local/share/quendrel/quendrel\""),
                  std::string::npos)
            << exec;
        richtigEingerichtet(fall, lauf, heim + "/.local/share", exec);
        EXPECT_EQ(fall.dateienUnter("data"), std::vector<std::string>{});
    }
}

struct Schreibtisch {
    const char* name;
    std::vector<std::string> ordner;  // folders of the home
    const char* userDirs;             // config/user-dirs.dirs, or none; @HOME@ is the home's path
    const char* ort;                  // where the entry must be, relative to the home
};

void PrintTo(const Schreibtisch& s, std::ostream* aus) { *aus << s.name; }

class AufDemDesktop : public ::testing::TestWithParam<Schreibtisch> {};

TEST_P(AufDemDesktop, EintragDortAusfuehrbarUndVertraut) {
    const Schreibtisch& s = GetParam();
    Fall fall;
    for (const auto& ordner : s.ordner) fall.ordnerAnlegen("home/" + ordner);
    if (s.userDirs) {
        std::string dirs = s.userDirs;
        if (const auto stelle = dirs.find("@HOME@"); stelle != std::string::npos)
            dirs.replace(stelle, 6, fall.pfad("home"));
        fall.schreiben("config/user-dirs.dirs", dirs);
    }
    fall.launcherAblegen(kDownload, block());

    const Lauf lauf = fall.starten();

    richtigEingerichtet(fall, lauf, "data", execWort(fall.pfad("data/quendrel/quendrel")));
    const std::string ort = "home/" + std::string(s.ort) + "/quendrel.desktop";
    ASSERT_TRUE(fall.gibtEs(ort)) << lauf.bericht();
    EXPECT_TRUE(fall.lesen(ort) == fall.lesen("data/applications/quendrel.desktop"));
    EXPECT_EQ(fall.modus(ort), 0755);
    gueltigerEintrag(fall.pfad(ort));
    std::vector<std::string> imHeim = {"Downloads/quendrel",
                                       std::string(s.ort) + "/quendrel.desktop"};
    std::sort(imHeim.begin(), imHeim.end());
    EXPECT_EQ(fall.dateienUnter("home"), imHeim) << "one desktop entry, no temporary file";
    const auto gio = lauf.starts("gio");
    ASSERT_EQ(gio.size(), 1u) << lauf.bericht();
    EXPECT_EQ(gio[0].argumente,
              (std::vector<std::string>{"set", fall.pfad(ort), "metadata::trusted", "true"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Installation, AufDemDesktop,
    ::testing::Values(
        Schreibtisch{"Desktop", {"Desktop"}, nullptr, "Desktop"},
        Schreibtisch{"UserDirsRelativZumHeim", {"Desktop", "Schreibtisch"},
                     "# written by xdg-user-dirs-update\n"
                     "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                     "Schreibtisch"},
        Schreibtisch{"UserDirsAbsolut", {"Desktop", "Arbeitsfläche"},
                     "XDG_DESKTOP_DIR=\"@HOME@/Arbeitsfläche\"\n", "Arbeitsfläche"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// ---- what goes wrong on the way -------------------------------------------------------------

// The desktop's tools may fail or be missing: the installation does not depend on them.
TEST(Installation, WerkzeugeFehlenOderScheitern) {
    for (const bool fehlen : {false, true}) {
        SCOPED_TRACE(fehlen ? "missing" : "failing");
        Fall fall;
        fall.ordnerAnlegen("home/Desktop");
        for (const char* name : {"gio", "update-desktop-database", "gtk-update-icon-cache"}) {
            if (fehlen) std::filesystem::remove(fall.pfad(std::string("bin/") + name));
            else fall.standIn(name, "", 1);
        }
        fall.launcherAblegen(kDownload, block());
        const Lauf lauf = fall.starten();

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        EXPECT_EQ(fall.dateienUnter("data"), installierteDateien());
        EXPECT_TRUE(fall.gibtEs("home/Desktop/quendrel.desktop"));
        EXPECT_EQ(lauf.fehler, std::string(kEingerichtet) + "\n");
        EXPECT_EQ(lauf.starts("xdg-open").size(), 1u) << lauf.bericht();
        // xdg-settings and xdg-open, and the three tools where they are.
        EXPECT_EQ(lauf.starts().size(), fehlen ? 2u : 5u) << lauf.bericht();
    }
}

// An old copy is replaced in one step, also while it runs: the app still open from it.
TEST(Installation, AlteKopieWirdErsetztAuchWennSieLaeuft) {
    Fall fall;
    const std::string alt = fall.standIn("data/quendrel/quendrel", "", 0, true);
    fall.halten(alt);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(alt.c_str()), nullptr};
    char* envp[] = {nullptr};
    ASSERT_EQ(posix_spawn(&pid, alt.c_str(), nullptr, nullptr, argv, envp), 0);
    fall.launcherAblegen(kDownload, block());

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_TRUE(fall.lesen("data/quendrel/quendrel") == fall.lesen(kDownload));
    EXPECT_EQ(fall.modus("data/quendrel/quendrel"), 0755);
    EXPECT_EQ(fall.dateienUnter("data"), installierteDateien());
    EXPECT_EQ(lauf.fehler, std::string(kEingerichtet) + "\n");
}

// Without HOME the account's home comes from the user database, as GLib takes it, not from the
// current folder.
TEST(Installation, OhneHomeImHeimDesKontos) {
    Fall fall;
    fall.umgebungSetzen("HOME", std::nullopt);
    fall.umgebungSetzen("XDG_DATA_HOME", std::nullopt);
    fall.umgebungSetzen("QUENDREL_ACCOUNT_HOME", fall.pfad("konto"));
    fall.launcherAblegen(kDownload, block());
    const Lauf lauf = fall.starten();
    richtigEingerichtet(fall, lauf, "konto/.local/share",
                        execWort(fall.pfad("konto/.local/share/quendrel/quendrel")));
    EXPECT_EQ(fall.dateienUnter("work"), std::vector<std::string>{});
}

// A data home where no folder can be made: nothing installed, nothing said, the app opens.
TEST(Installation, ScheitertStillUndOeffnetDieApp) {
    for (const bool ohneHeim : {false, true}) {
        SCOPED_TRACE(ohneHeim ? "no HOME, no XDG_DATA_HOME, no home in the user database"
                              : "data/quendrel is a file");
        Fall fall;
        if (ohneHeim) {
            fall.umgebungSetzen("HOME", std::nullopt);
            fall.umgebungSetzen("XDG_DATA_HOME", std::nullopt);
            fall.umgebungSetzen("QUENDREL_ACCOUNT_HOME", std::nullopt);
        } else {
            fall.schreiben("data/quendrel", "kein Ordner");
        }
        fall.launcherAblegen(kDownload, block());
        const Lauf lauf = fall.starten();

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        EXPECT_EQ(lauf.exitCode, 0);
        EXPECT_EQ(lauf.fehler, "");
        EXPECT_EQ(fall.lesen("data/quendrel"),
                  ohneHeim ? std::nullopt : std::optional<std::string>("kein Ordner"));
        EXPECT_EQ(fall.dateienUnter("data/applications"), std::vector<std::string>{});
        const auto oeffnen = lauf.starts("xdg-open");
        ASSERT_EQ(oeffnen.size(), 1u) << lauf.bericht();
        EXPECT_EQ(oeffnen[0].argumente, std::vector<std::string>{std::string(kUrl) + "/app"});
    }
}

// The message says the app is in the menu: where the menu entry cannot be written the stage
// ends without a word and without a temporary file, and the app opens all the same.
TEST(Installation, OhneMenueEintragKeineMeldung) {
    struct Stoerung {
        const char* name;
        void (*stoeren)(Fall&);
    };
    const Stoerung stoerungen[] = {
        {"a file where the applications folder belongs",
         [](Fall& f) { f.schreiben("data/applications", "kein Ordner"); }},
        {"a folder where the entry belongs",
         [](Fall& f) { f.ordnerAnlegen("data/applications/quendrel.desktop/x"); }},
    };
    for (const auto& stoerung : stoerungen) {
        SCOPED_TRACE(stoerung.name);
        Fall fall;
        fall.ordnerAnlegen("home/Desktop");
        stoerung.stoeren(fall);
        fall.launcherAblegen(kDownload, block());
        const Lauf lauf = fall.starten();

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        EXPECT_EQ(lauf.fehler, "");
        EXPECT_TRUE(fall.lesen("data/quendrel/quendrel") == fall.lesen(kDownload));
        for (const std::string& datei : fall.dateienUnter("data")) {
            EXPECT_EQ(datei.find(".neu"), std::string::npos) << datei;
            EXPECT_NE(datei, "applications/quendrel.desktop");
        }
        EXPECT_FALSE(fall.gibtEs("home/Desktop/quendrel.desktop"));
        EXPECT_TRUE(lauf.starts("update-desktop-database").empty()) << lauf.bericht();
        const auto oeffnen = lauf.starts("xdg-open");
        ASSERT_EQ(oeffnen.size(), 1u) << lauf.bericht();
    }
}

// Installed from a folder whose server.json names the server: the record goes along beside the
// copy, and the copy keeps opening that server once the download's server.json is gone.
TEST(Installation, ServerJsonGehtMitInDenInstalliertenOrt) {
    Fall fall;
    fall.launcherAblegen(kDownload);
    fall.schreiben("home/Downloads/server.json",
                   R"({"url":"https://json.example:8443/q","pin":"cGlu"})");
    const Lauf erster = fall.starten();
    ASSERT_TRUE(erster.beendet) << erster.bericht();
    EXPECT_EQ(erster.fehler, std::string(kEingerichtet) + "\n");
    // The record as read, not the file's bytes: the launcher writes its own.
    EXPECT_EQ(fall.lesen("data/quendrel/server.json"), urlJson("https://json.example:8443/q"));

    std::filesystem::remove(fall.pfad("home/Downloads/server.json"));
    fall.launcherWaehlen("data/quendrel/quendrel");
    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.fehler, "") << "no message: the copy has its address";
    const auto oeffnen = lauf.starts("xdg-open");
    ASSERT_EQ(oeffnen.size(), 1u) << lauf.bericht();
    EXPECT_EQ(oeffnen[0].argumente, std::vector<std::string>{"https://json.example:8443/q/app"});
}

// ---- the installed copy ---------------------------------------------------------------------

struct Installiert {
    const char* name;
    const char* xdgDataHome;  // relative to the case; nullptr: undefined
    const char* kopie;        // where the installed copy lies
    const char* gestartet;    // what is started: the copy, or a link to it
};

void PrintTo(const Installiert& i, std::ostream* aus) { *aus << i.name; }

class InstallierteKopie : public ::testing::TestWithParam<Installiert> {};

TEST_P(InstallierteKopie, OeffnetNurDieApp) {
    const Installiert& i = GetParam();
    Fall fall;
    fall.ordnerAnlegen("home/Desktop");
    fall.umgebungSetzen("XDG_DATA_HOME", i.xdgDataHome
                                             ? std::optional<std::string>(fall.pfad(i.xdgDataHome))
                                             : std::nullopt);
    if (std::string_view(i.xdgDataHome ? i.xdgDataHome : "") == "data-link")
        std::filesystem::create_directory_symlink(fall.pfad("data"), fall.pfad("data-link"));
    fall.launcherAblegen(i.kopie, block());
    if (std::string_view(i.gestartet) != i.kopie) {
        std::filesystem::create_directories(
            std::filesystem::path(fall.pfad(i.gestartet)).parent_path());
        std::filesystem::create_symlink(fall.pfad(i.kopie), fall.pfad(i.gestartet));
        fall.launcherWaehlen(i.gestartet);
    }
    const auto vorher = fall.dateienUnter("");

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler, "");
    auto nachher = fall.dateienUnter("");
    std::erase_if(nachher, [](const std::string& d) {
        return d == "record.jsonl" || d == "stdin.txt" || d == "stdout.txt" || d == "stderr.txt";
    });
    std::vector<std::string> erwartet = vorher;
    std::erase_if(erwartet, [](const std::string& d) { return d == "record.jsonl"; });
    EXPECT_EQ(nachher, erwartet) << "nothing written";
    // The browser question, and the hand-off: no tool of the installation.
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 2u) << lauf.bericht();
    EXPECT_EQ(starts[0].name, "xdg-settings");
    EXPECT_EQ(starts[1].name, "xdg-open");
    EXPECT_EQ(starts[1].argumente, std::vector<std::string>{std::string(kUrl) + "/app"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Installation, InstallierteKopie,
    ::testing::Values(
        Installiert{"AmOrt", "data", "data/quendrel/quendrel", "data/quendrel/quendrel"},
        Installiert{"UeberLink", "data", "data/quendrel/quendrel", "home/bin/quendrel"},
        // The data home named through a link: another text, the same file.
        Installiert{"DatenOrdnerUeberLink", "data-link", "data/quendrel/quendrel",
                    "data/quendrel/quendrel"},
        Installiert{"UnterHome", nullptr, "home/.local/share/quendrel/quendrel",
                    "home/.local/share/quendrel/quendrel"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace quendrel::e2e
