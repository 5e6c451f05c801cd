// The desktop folder from user-dirs.dirs, read without a shell, and its fallback.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_linux_system.h"
#include "xdg.h"

namespace quendrel {
namespace {

using test::FakeLinuxSystem;

// As xdg-user-dirs-update writes it.
constexpr const char* kGeschrieben =
    "# This file is written by xdg-user-dirs-update\n"
    "# If you want to change or add directories, just edit the line you're\n"
    "# interested in. All local changes will be retained on the next run.\n"
    "# Format is XDG_xxx_DIR=\"$HOME/yyy\", where yyy is a shell-escaped\n"
    "# homedir-relative path, or XDG_xxx_DIR=\"/yyy\", where /yyy is an\n"
    "# absolute path. No other format is supported.\n"
    "# \n"
    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
    "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
    "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
    "XDG_PUBLICSHARE_DIR=\"$HOME/Öffentlich\"\n";

// Each case is a whole file's text, and the result is the folder of its last usable desktop line.
// A line that breaks a rule is passed over as if it were not there, so an earlier good one still
// counts.
TEST(UserDirs, DesktopZeile) {
    struct Fall {
        const char* name;
        std::string text;
        std::optional<std::string> ordner;
    };
    const std::optional<std::string> keiner;
    // A usable value stands in double quotes directly after '=' and begins with '/' or with $HOME,
    // itself followed by '/' or the end. A backslash is removed only before a quote, a backslash,
    // '$' or a backtick; elsewhere it stays, so "\/x" begins with a backslash and is no absolute
    // path. An unescaped '$' or backtick later in the value makes the line unusable, since nothing
    // is ever expanded or run. Behind the closing quote only blanks may follow.
    const Fall faelle[] = {
        {"as the tool writes it", kGeschrieben, "/home/ana/Schreibtisch"},
        {"absolute", "XDG_DESKTOP_DIR=\"/daten/Arbeitsfläche\"", "/daten/Arbeitsfläche"},
        {"the home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/ana"},
        {"the last one wins", "XDG_DESKTOP_DIR=\"$HOME/eins\"\nXDG_DESKTOP_DIR=\"/zwei\"\n",
         "/zwei"},
        {"an unusable later line does not",
         "XDG_DESKTOP_DIR=\"$HOME/eins\"\nXDG_DESKTOP_DIR=\"relativ\"\n", "/home/ana/eins"},
        {"blanks around the line", " \tXDG_DESKTOP_DIR=\"/x\" \t\n", "/x"},
        {"shell escapes undone", R"(XDG_DESKTOP_DIR="$HOME/a \"b\" \\ \$c \`d\`")",
         "/home/ana/a \"b\" \\ $c `d`"},
        {"other backslashes kept", R"(XDG_DESKTOP_DIR="/a\b\n")", "/a\\b\\n"},
        {"no line feed at the end", "XDG_DESKTOP_DIR=\"$HOME/D\"", "/home/ana/D"},
        {"empty file", "", keiner},
        {"a comment", "# XDG_DESKTOP_DIR=\"/x\"\n", keiner},
        {"another folder", "XDG_DOWNLOAD_DIR=\"/x\"\nXDG_DESKTOP_DIRS=\"/y\"\n", keiner},
        {"export", "export XDG_DESKTOP_DIR=\"/x\"\n", keiner},
        {"blank before '='", "XDG_DESKTOP_DIR =\"/x\"\n", keiner},
        {"unquoted", "XDG_DESKTOP_DIR=$HOME/Desktop\n", keiner},
        {"single quotes", "XDG_DESKTOP_DIR='/x'\n", keiner},
        {"empty value", "XDG_DESKTOP_DIR=\"\"\n", keiner},
        {"relative", "XDG_DESKTOP_DIR=\"Desktop\"\n", keiner},
        {"'~'", "XDG_DESKTOP_DIR=\"~/Desktop\"\n", keiner},
        {"another variable", "XDG_DESKTOP_DIR=\"$HOMEDIR/x\"\n", keiner},
        {"braces", "XDG_DESKTOP_DIR=\"${HOME}/x\"\n", keiner},
        {"a variable later on", "XDG_DESKTOP_DIR=\"$HOME/$USER\"\n", keiner},
        {"a command", "XDG_DESKTOP_DIR=\"$HOME/$(rm -rf ~)\"\n", keiner},
        {"a command in backticks", "XDG_DESKTOP_DIR=\"/`id`\"\n", keiner},
        {"an escaped slash is no path", R"(XDG_DESKTOP_DIR="\/x")", keiner},
        {"text after the quote", "XDG_DESKTOP_DIR=\"/x\"y\n", keiner},
        {"a comment after the quote", "XDG_DESKTOP_DIR=\"/x\" # Schreibtisch\n", keiner},
        {"a second word", "XDG_DESKTOP_DIR=\"/x\" \"/y\"\n", keiner},
        {"open quote", "XDG_DESKTOP_DIR=\"/x\n", keiner},
        {"the closing quote escaped", R"(XDG_DESKTOP_DIR="/x\")", keiner},
        {"a backslash at the very end", "XDG_DESKTOP_DIR=\"/x\\", keiner},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The second argument is the home folder that takes the place of $HOME.
        EXPECT_EQ(xdg::desktopAusUserDirs(fall.text, "/home/ana"), fall.ordner);
    }
}

TEST(UserDirs, OhneHeimNurAbsoluteWerte) {
    // With an empty home, plain replacement would turn "$HOME/Desktop" into "/Desktop", a folder
    // at the root; the line must count as unusable instead.
    EXPECT_EQ(xdg::desktopAusUserDirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", ""), std::nullopt);
    EXPECT_EQ(xdg::desktopAusUserDirs("XDG_DESKTOP_DIR=\"/Desktop\"", ""), "/Desktop");
}

// A fresh system with HOME as its only variable. Without XDG_CONFIG_HOME the file is looked for
// under /home/ana/.config.
struct Heim {
    FakeLinuxSystem system;
    Heim() { system.setzeUmgebung("HOME", "/home/ana"); }
};

TEST(DesktopOrdner, AusDerDateiUnterXdgConfigHome) {
    Heim h;
    h.system.setzeUmgebung("XDG_CONFIG_HOME", "/konfig");
    h.system.datei("/konfig/user-dirs.dirs", kGeschrieben);
    // A decoy: if the default place were read despite XDG_CONFIG_HOME, the result would be
    // "/falsch".
    h.system.datei("/home/ana/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/falsch\"\n");
    EXPECT_EQ(xdg::desktopOrdner(h.system), "/home/ana/Schreibtisch");
    // Compares the whole log, so a second read or another logged operation fails the test as well.
    EXPECT_EQ(h.system.protokoll, std::vector<std::string>{"lesen /konfig/user-dirs.dirs"});
}

TEST(DesktopOrdner, SonstHeimDesktop) {
    struct Fall {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*aufbauen)(FakeLinuxSystem&);
    };
    const Fall faelle[] = {
        {"no file", [](FakeLinuxSystem&) {}},
        {"no usable line",
         [](FakeLinuxSystem& s) {
             s.datei("/home/ana/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$(id)\"\n");
         }},
        {"unreadable",
         [](FakeLinuxSystem& s) {
             // The content is good and would give Schreibtisch, so only the failed read can lead
             // to the fallback.
             s.datei("/home/ana/.config/user-dirs.dirs", kGeschrieben);
             s.unlesbar.insert("/home/ana/.config/user-dirs.dirs");
         }},
        {"far too large",
         [](FakeLinuxSystem& s) {
             // The good desktop line comes first and 1048576 more bytes follow as a comment. The
             // text alone would be usable; it is the size that must lead to the fallback.
             s.datei("/home/ana/.config/user-dirs.dirs",
                     std::string(kGeschrieben) + std::string(1 << 20, '#'));
         }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Built anew for each case, so no file or unreadable mark carries over to the next.
        Heim h;
        fall.aufbauen(h.system);
        EXPECT_EQ(xdg::desktopOrdner(h.system), "/home/ana/Desktop");
    }
}

// xdg-user-dirs points a folder the user removed at the home: there is no desktop folder then.
TEST(DesktopOrdner, AufDasHeimGesetztHeisstKeiner) {
    // Trailing slashes must not hide that the folder is the home: "/home/ana//" counts the same as
    // "/home/ana".
    for (const char* wert : {"$HOME", "$HOME/", "/home/ana", "/home/ana//"}) {
        SCOPED_TRACE(wert);
        Heim h;
        h.system.datei("/home/ana/.config/user-dirs.dirs",
                       std::string("XDG_DESKTOP_DIR=\"") + wert + "\"\n");
        // Empty, not /home/ana/Desktop: the line is usable and has answered the question, so the
        // fallback does not apply.
        EXPECT_EQ(xdg::desktopOrdner(h.system), "");
    }
}

// The steps build on one another in the same system: first no HOME, then a relative one, which
// counts as none, so there is nothing to put "Desktop" under.
TEST(DesktopOrdner, OhneHeim) {
    FakeLinuxSystem system;
    EXPECT_EQ(xdg::desktopOrdner(system), "");
    system.setzeUmgebung("HOME", "relativ");
    EXPECT_EQ(xdg::desktopOrdner(system), "");
    // HOME is still relative here. An absolute XDG_CONFIG_HOME and an absolute value in the file
    // do not need it, so the folder is found all the same.
    system.setzeUmgebung("XDG_CONFIG_HOME", "/konfig");
    system.datei("/konfig/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/Schreibtisch\"\n");
    EXPECT_EQ(xdg::desktopOrdner(system), "/Schreibtisch");
}

}  // namespace
}  // namespace quendrel
