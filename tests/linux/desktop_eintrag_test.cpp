// Desktop entries: a key's value, the Exec line split into words, the files an id may name, and
// the launcher's own Exec arguments read back by the same reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_eintrag.h"

namespace quendrel {
namespace {

using Woerter = std::vector<std::string>;

TEST(DesktopWertLesen, NurDieGruppeDesktopEntryZaehlt) {
    struct Fall {
        const char* name;
        std::string eintrag;
        std::optional<std::string> exec;
    };
    const Fall faelle[] = {
        {"schlicht", "[Desktop Entry]\nType=Application\nExec=chromium %U\n", "chromium %U"},
        {"Leerraum um das Gleichheitszeichen und am Rand",
         "[Desktop Entry]\n  Exec \t=  chromium %U  \r\n", "chromium %U"},
        {"Kommentare und Leerzeilen", "# Exec=falsch\n\n[Desktop Entry]\n# Exec=falsch\nExec=a\n",
         "a"},
        {"eine Aktion davor und danach",
         "[Desktop Action new-window]\nExec=falsch\n[Desktop Entry]\nName=C\nExec=richtig\n"
         "[Desktop Action incognito]\nExec=falsch --incognito\n",
         "richtig"},
        {"nur in einer Aktion", "[Desktop Entry]\nName=C\n[Desktop Action neu]\nExec=falsch\n",
         std::nullopt},
        {"ohne Gruppe", "Exec=falsch\n", std::nullopt},
        {"eine andere Gruppe gleichen Anfangs", "[Desktop Entry x]\nExec=falsch\n", std::nullopt},
        {"übersetzte Schlüssel sind andere", "[Desktop Entry]\nExec[de]=falsch\nExecx=falsch\n",
         std::nullopt},
        {"Groß und klein zählen", "[Desktop Entry]\nexec=falsch\n", std::nullopt},
        {"zweimal derselbe Schlüssel", "[Desktop Entry]\nExec=a\nName=C\nExec=b\n", std::nullopt},
        {"derselbe Schlüssel in einer zweiten Gruppe gleichen Namens",
         "[Desktop Entry]\nExec=a\n[Desktop Action x]\nExec=c\n[Desktop Entry]\nExec=b\n",
         std::nullopt},
        {"leerer Wert", "[Desktop Entry]\nExec=\n", ""},
        {"Zeichenketten-Escapes", "[Desktop Entry]\nExec=\\sa\\tb\\nc\\rd\\\\e\\s\n",
         " a\tb\nc\rd\\e "},
        {"andere Backslashes bleiben für das Quoting", "[Desktop Entry]\nExec=\"a\\\"b\" \\$ x\\\n",
         "\"a\\\"b\" \\$ x\\"},
        {"letzte Zeile ohne Zeilenende", "[Desktop Entry]\nExec=a b", "a b"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(desktop::wertLesen(f.eintrag, "Exec"), f.exec) << f.name;
    }
}

TEST(DesktopExecZerlegen, QuotingFeldcodesUndMarken) {
    struct Fall {
        std::string exec;
        Woerter woerter;
    };
    const Fall faelle[] = {
        {"chromium %U", {"chromium"}},
        {"  /usr/bin/google-chrome-stable   --a\t--b %U ",
         {"/usr/bin/google-chrome-stable", "--a", "--b"}},
        {"\"/opt/Mein Browser/chrome\" --x %u", {"/opt/Mein Browser/chrome", "--x"}},
        // Inside quotes the four characters take a backslash; before others it stands for itself.
        {R"(p "a \"b\" c" "\`id\`" "\$HOME" "\\" "a\b")",
         {"p", "a \"b\" c", "`id`", "$HOME", "\\", "a\\b"}},
        // Outside quotes nothing is special but the space and the quote.
        {R"(p a\b $HOME 'x y' ~/z a;b)", {"p", "a\\b", "$HOME", "'x", "y'", "~/z", "a;b"}},
        {R"(p "" a"b c"d)", {"p", "", "ab cd"}},
        {"p 100%% \"%%\" %%U x%%y", {"p", "100%", "%", "%U", "x%y"}},
        // Every listed field code stands for nothing here, the deprecated ones as well.
        {"p %f %F %u %U %i %c %k %d %D %n %N %v %m x", {"p", "x"}},
        {"p --name=%c --datei=%f", {"p", "--name=", "--datei="}},
        {"flatpak run --branch=stable --arch=x86_64 --command=chromium --file-forwarding "
         "org.chromium.Chromium @@u %U @@",
         {"flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=chromium",
          "--file-forwarding", "org.chromium.Chromium"}},
        {"env VAR=value /opt/x/chrome %U", {"env", "VAR=value", "/opt/x/chrome"}},
        {"", {}},
        {"   ", {}},
        // Malformed: no command at all.
        {"p \"offen", {}},
        {R"(p "a\")", {}},
        {R"(p "a\)", {}},
        {"p %x", {}},
        {"p %", {}},
        {"p x%", {}},
        {"p --url=%U", {}},
        {"p \"%F\"x", {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(desktop::execZerlegen(f.exec), f.woerter) << f.exec;
    }
}

// A user's own switches after the address stay, in their order, as GLib keeps them.
TEST(DesktopExecZerlegen, WorteNachDerAdresseBleiben) {
    struct Fall {
        std::string exec;
        Woerter woerter;
    };
    const Fall faelle[] = {
        {"chrome --a %U --b", {"chrome", "--a", "--b"}},
        {"chrome %i --a %u", {"chrome", "--a"}},
        {"chrome --url=%u x", {"chrome", "--url=", "x"}},
        {"chrome %%u x", {"chrome", "%u", "x"}},
        {"chromium %U --incognito --proxy-server=\"socks5://h:1\"",
         {"chromium", "--incognito", "--proxy-server=socks5://h:1"}},
        {"flatpak run --command=chromium --file-forwarding org.chromium.Chromium @@u %U @@ --x",
         {"flatpak", "run", "--command=chromium", "--file-forwarding", "org.chromium.Chromium",
          "--x"}},
        {"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/chromium_chromium.desktop "
         "/snap/bin/chromium %U",
         {"env",
          "BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/chromium_chromium.desktop",
          "/snap/bin/chromium"}},
        // A fault after the address still makes the whole line invalid.
        {"chrome %U %x", {}},
        {"chrome %U \"", {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(desktop::execZerlegen(f.exec), f.woerter) << f.exec;
    }
}

// What the installation writes must come back word for word through a reader that undoes the
// string escapes first and the quoting after.
TEST(DesktopExecArgument, KommtDurchDenLeserZurueck) {
    const std::string argumente[] = {
        "/home/ana/.local/share/quendrel/quendrel",
        "/home/Mein Ordner/quendrel",
        "a\"b",
        "$HOME",
        "`id`",
        "\\",
        "\\\\",
        "C:\\x\\",
        "\\s\\n",
        "100%",
        "%U",
        "%%",
        "/home/Jürgen/Zoë/quendrel",
        "",
        "tab\there",
        "zeilen\numbruch",
        "wagen\rruecklauf",
        "'einfach'",
        "a;b|c&d<e>f*g?h#i(j)k~l",
        "x=y",
    };
    for (const std::string& argument : argumente) {
        const std::string eintrag =
            "[Desktop Entry]\nType=Application\nExec=" + desktop::execArgument(argument) +
            " %U\nName=Q\n";
        const std::optional<std::string> exec = desktop::wertLesen(eintrag, "Exec");
        ASSERT_TRUE(exec) << eintrag;
        EXPECT_EQ(desktop::execZerlegen(*exec), Woerter{argument}) << eintrag;
        // Program and argument together, as an entry holds them.
        const std::string zwei = "[Desktop Entry]\nExec=" + desktop::execArgument(argument) + " " +
                                 desktop::execArgument(argument) + "\n";
        EXPECT_EQ(desktop::execZerlegen(desktop::wertLesen(zwei, "Exec").value_or("")),
                  (Woerter{argument, argument}))
            << zwei;
    }
}

// The strict forms the Desktop Entry rules write out: four backslashes for one inside quotes, and
// "\\$" for a dollar sign.
TEST(DesktopExecArgument, DieBeidenEbenenWieBeschrieben) {
    const std::string eintrag = "[Desktop Entry]\nExec=p \"\\\\\\\\\" \"\\\\$x\" \"\\\\\"\"\n";
    EXPECT_EQ(desktop::execZerlegen(desktop::wertLesen(eintrag, "Exec").value_or("")),
              (Woerter{"p", "\\", "$x", "\""}));
    EXPECT_EQ(desktop::execArgument("\\"), "\"\\\\\\\\\"");
    EXPECT_EQ(desktop::execArgument("$x"), "\"\\\\$x\"");
    EXPECT_EQ(desktop::execArgument("/usr/bin/quendrel"), "/usr/bin/quendrel");
}

TEST(DesktopIdPfade, JedeLesartDerStricheInFesterFolge) {
    struct Fall {
        std::string id;
        Woerter pfade;
    };
    const Fall faelle[] = {
        {"chromium.desktop", {"chromium.desktop"}},
        {"kde4-chromium.desktop", {"kde4-chromium.desktop", "kde4/chromium.desktop"}},
        {"a-b-c.desktop", {"a-b-c.desktop", "a/b-c.desktop", "a/b/c.desktop", "a-b/c.desktop"}},
        {"a--b.desktop", {"a--b.desktop", "a/-b.desktop", "a-/b.desktop"}},
        {"-x.desktop", {"-x.desktop"}},
        // No reading makes "." or ".." a folder.
        {"..-x.desktop", {"..-x.desktop"}},
        {"..-..-x.desktop", {"..-..-x.desktop", "..-../x.desktop"}},
        {".-x.desktop", {".-x.desktop"}},
        // Ids that could leave the folder or are no ids.
        {"", {}},
        {".", {}},
        {"..", {}},
        {".desktop", {}},
        {"chromium", {}},
        {"chromium.desktop.bak", {}},
        {"../chromium.desktop", {}},
        {"/usr/share/applications/chromium.desktop", {}},
        {"a/../../b.desktop", {}},
        {std::string("x\0/../y.desktop", 15), {}},
        {std::string("x\0.desktop", 10), {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(desktop::idPfade(f.id), f.pfade) << f.id;
    }
}

TEST(DesktopIdPfade, VieleStricheBleibenBegrenzt) {
    std::string id;
    for (int i = 0; i < 40; ++i) id += "a-";
    id += "b.desktop";
    const Woerter pfade = desktop::idPfade(id);
    ASSERT_EQ(pfade.size(), 64u);
    EXPECT_EQ(pfade.front(), id);
    EXPECT_EQ(pfade[1], "a/" + id.substr(2));
}

}  // namespace
}  // namespace quendrel
