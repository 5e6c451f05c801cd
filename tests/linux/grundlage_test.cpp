// The Linux path text, the XDG folders and the PATH lookup.
#include <gtest/gtest.h>

#include <optional>

#include <array>

#include "fake_linux_system.h"
#include "linux_pfad.h"
#include "suchpfad.h"
#include "xdg.h"

namespace quendrel {
namespace {

using test::FakeLinuxSystem;

// Checks the text-only groundwork of the Linux launcher against a fake system: joining and
// splitting paths, working out the XDG folders, and searching PATH. The tests set variables, files
// and folders on the fake and compare the returned text, where an empty string stands for "nothing
// usable". Inside a test the steps build on one another, because they keep changing the same fake.
TEST(LinuxPfad, VerbindetOrdnerUndDateiname) {
    EXPECT_EQ(linux_pfad::verbinden({"/home/ana/", "/.local/share", "", "quendrel"}),
              "/home/ana/.local/share/quendrel");
    EXPECT_EQ(linux_pfad::verbinden({"", "a"}), "a");
    for (const auto& [p, ordner, name] : std::vector<std::array<std::string, 3>>{
             {"/home/ana/quendrel", "/home/ana", "quendrel"},
             {"/quendrel", "/", "quendrel"},
             {"/home/ana/", "/home", "ana"},
             {"quendrel", "", "quendrel"},
             {"/", "/", ""},
         }) {
        EXPECT_EQ(linux_pfad::ordner(p), ordner) << p;
        EXPECT_EQ(linux_pfad::dateiname(p), name) << p;
    }
}

TEST(Xdg, VorgabenGeltenBeiFehlendenLeerenUndRelativenWerten) {
    FakeLinuxSystem system;
    system.setzeUmgebung("HOME", "/home/ana");
    EXPECT_EQ(xdg::datenHeim(system), "/home/ana/.local/share");
    EXPECT_EQ(xdg::konfigHeim(system), "/home/ana/.config");
    EXPECT_EQ(xdg::datenOrdner(system),
              (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    // An empty value, a relative one and a list without an absolute folder count as unset.
    // "::relativ:" splits into two empty parts, "relativ" and another empty part, so both defaults
    // come back.
    system.setzeUmgebung("XDG_DATA_HOME", "");
    system.setzeUmgebung("XDG_CONFIG_HOME", "relativ/konfig");
    system.setzeUmgebung("XDG_DATA_DIRS", "::relativ:");
    EXPECT_EQ(xdg::datenHeim(system), "/home/ana/.local/share");
    EXPECT_EQ(xdg::konfigHeim(system), "/home/ana/.config");
    EXPECT_EQ(xdg::datenOrdner(system),
              (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    system.setzeUmgebung("XDG_DATA_HOME", "/daten");
    system.setzeUmgebung("XDG_CONFIG_HOME", "/konfig");
    // In a mixed list just the bad parts drop out; the rest keep their order and spelling, so
    // "/b/" keeps its slash.
    system.setzeUmgebung("XDG_DATA_DIRS", "/a:relativ::/b/");
    EXPECT_EQ(xdg::datenHeim(system), "/daten");
    EXPECT_EQ(xdg::konfigHeim(system), "/konfig");
    EXPECT_EQ(xdg::datenOrdner(system), (std::vector<std::string>{"/a", "/b/"}));
    system.setzeUmgebung("HOME", "ana");
    // With "/daten" still set, the fallback to the relative HOME would not be reached.
    system.loescheUmgebung("XDG_DATA_HOME");
    EXPECT_EQ(xdg::datenHeim(system), "");
}

// As GLib takes it: an unset HOME is looked up in the user database, never left to the current
// folder; one that is set counts as it is.
TEST(Xdg, OhneHomeDasHeimAusDerBenutzerdatenbank) {
    struct Fall {
        const char* name;
        std::optional<std::string> home;
        std::string konto;
        std::string daten;
    };
    const Fall faelle[] = {
        {"HOME unset", std::nullopt, "/home/ana", "/home/ana/.local/share"},
        {"HOME unset, no account home", std::nullopt, "", ""},
        {"HOME unset, a relative account home", std::nullopt, "ana", ""},
        {"HOME set", "/home/bob", "/home/ana", "/home/bob/.local/share"},
        {"HOME empty", "", "/home/ana", ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeLinuxSystem system;
        // Unset and empty differ: without HOME the account's home is used, while an empty HOME
        // gives no folder.
        if (fall.home) system.setzeUmgebung("HOME", *fall.home);
        system.kontoHeimWert = fall.konto;
        EXPECT_EQ(xdg::datenHeim(system), fall.daten);
        // Without a home the result must be empty, not "/.config", which would lie at the root.
        EXPECT_EQ(xdg::konfigHeim(system),
                  fall.daten.empty() ? "" : xdg::heim(system) + "/.config");
    }
}

TEST(ProgrammSuchen, NimmtDasErsteAusfuehrbareInAbsolutenOrdnern) {
    FakeLinuxSystem system;
    system.aktuellerOrdnerWert = "/home/ana/Downloads";
    system.programm("/home/ana/Downloads/zenity");  // in the current folder: never taken
    system.programm("/home/ana/Downloads/bin/zenity");
    system.datei("/usr/local/bin/zenity", "nicht ausführbar");
    system.ordner("/opt/zenity");
    system.programm("/usr/bin/zenity");
    system.programm("/bin/zenity");
    // The empty part, "." and "bin" are not absolute; /usr/local/bin holds a file without the
    // executable right, /opt a folder of that name. So /usr/bin is the first hit, ahead of /bin.
    system.setzeUmgebung("PATH", ":.:bin:/usr/local/bin:/opt:/usr/bin:/bin");
    EXPECT_EQ(programmSuchen(system, "zenity"), "/usr/bin/zenity");
    EXPECT_EQ(programmSuchen(system, "kdialog"), "");
    EXPECT_EQ(programmSuchen(system, "bin/zenity"), "");
    EXPECT_EQ(programmSuchen(system, ""), "");
    // No default folder list steps in for a missing PATH, although /usr/bin/zenity is still there.
    system.loescheUmgebung("PATH");
    EXPECT_EQ(programmSuchen(system, "zenity"), "");
}

}  // namespace
}  // namespace quendrel
