// Self-installation on Linux over the fake: where it counts as installed, what it writes and in
// which order with which rights, what a failure stops and what it does not, the desktop entry's
// text, and one whole start through linuxMain.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fake_linux_system.h"
#include "linux_installation.h"
#include "linux_pfad.h"
#include "linux_stufen.h"
#include "symbole.h"
#include "texte.h"
#include "ziel.h"

namespace quendrel {
namespace {

using test::FakeLinuxSystem;

// Runs the installation stage, and at the end whole starts through linuxMain, against a fake
// system that records its operations as lines of text in `protokoll`. Aufbau prepares a home with
// a downloaded launcher and the desktop tools; a test then disturbs one thing, runs the stage and
// compares protocol, files and program starts. The order expected is copy, server.json where
// needed, icons, menu entry, desktop entry, tools, message. A failure at the copy, server.json or
// the menu entry ends the stage without a message; later or lesser failures do not. The paths
// below follow from HOME being /home/ana, so a test that moves the data folder spells out its own.
const std::string kDaten = "/home/ana/.local/share";
const std::string kOrdner = kDaten + "/quendrel";
const std::string kKopie = kOrdner + "/quendrel";
const std::string kHicolor = kDaten + "/icons/hicolor";
const std::string kAnwendungen = kDaten + "/applications";
const std::string kMenueEintrag = kAnwendungen + "/quendrel.desktop";
const std::string kDesktopEintrag = "/home/ana/Desktop/quendrel.desktop";
const std::string kGeladen = "/home/ana/Downloads/quendrel";
// The order counts: the protocol is expected in it, and the pictures of the built-in icon are
// matched to these sizes by index.
const std::vector<int> kGroessen = {16, 24, 32, 48, 64, 128, 256};

// Binary bytes with a zero inside and a tail block at the end: the copy must keep them all.
const Bytes kEigeneBytes = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01\0\xff",
                               9) +
                           "#QAVR-ZIEL#{\"url\":\"https://q\"}#QAVR-ENDE#\n";

// The icon theme's path for one size: 48 gives ".../icons/hicolor/48x48/apps/quendrel.png".
std::string png(int n) {
    const std::string g = std::to_string(n);
    return kHicolor + "/" + g + "x" + g + "/apps/quendrel.png";
}
const std::string kSvg = kHicolor + "/scalable/apps/quendrel.svg";

// A machine ready for installing. `eigen` is the path the running program reports; `eigeneDatei`
// false leaves no file there, and `desktop` false leaves the Desktop folder out so that a test can
// put something else in its place. Neither DISPLAY nor a dialog program is set up, so the message
// goes to standard error. The setup itself must record nothing, since tests compare the protocol
// from its first line.
struct Aufbau {
    FakeLinuxSystem system;
    explicit Aufbau(const std::string& eigen = kGeladen, bool eigeneDatei = true,
                    bool desktop = true) {
        system.eigenerPfadWert = eigen;
        system.setzeUmgebung("HOME", "/home/ana");
        system.setzeUmgebung("PATH", "/usr/local/bin:/usr/bin");
        if (eigeneDatei) system.datei(eigen, kEigeneBytes);
        if (desktop) system.ordner("/home/ana/Desktop");
        for (const char* werkzeug : {"gio", "update-desktop-database", "gtk-update-icon-cache"})
            system.programm(std::string("/usr/bin/") + werkzeug);
    }
    // The protocol lines of one kind, in order. The comparison includes the space after the word,
    // so a longer word that merely begins with `art` does not match.
    std::vector<std::string> nur(const std::string& art) const {
        std::vector<std::string> r;
        for (const std::string& zeile : system.protokoll)
            if (zeile.compare(0, art.size() + 1, art + " ") == 0) r.push_back(zeile);
        return r;
    }
};

// Most cases install a download that carries its address in its tail block: the copy takes it
// along, and nothing else is written for it.
void installieren(FakeLinuxSystem& system, const std::string& eigen) {
    // The second value is the pin, empty because the tail block in kEigeneBytes holds just a url.
    linuxstufe::installieren(system, eigen, {{"https://q", ""}, Herkunft::endBlock});
}

// The protocol of one safe write: the temporary file of this run, flushed, moved over `ziel`.
std::vector<std::string> geschrieben(const std::string& ziel, bool ausfuehrbar = false) {
    // The temporary file lies in the same folder as `ziel`, since a rename replaces a file in one
    // step only within one file system. The executable right is part of creating it, so the file
    // never stands under its final name without that right.
    const std::string neu = ziel + ".4242.neu";
    return {"anlegen " + neu + (ausfuehrbar ? " 0755" : ""), "sichern " + neu,
            "ersetzen " + neu + " -> " + ziel};
}

void dazu(std::vector<std::string>& zeilen, const std::vector<std::string>& mehr) {
    zeilen.insert(zeilen.end(), mehr.begin(), mehr.end());
}

// --- the desktop entry ---------------------------------------------------------------------

TEST(DesktopEintrag, GenauDieseSchluessel) {
    // Compared as a whole, so a changed key order fails too. This path needs no quoting, which is
    // why Exec is bare here.
    EXPECT_EQ(linuxstufe::desktopEintrag(kKopie),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quendrel\n"
              "Comment=Sprachchat über deinen Quendrel-Server\n"
              "Exec=/home/ana/.local/share/quendrel/quendrel\n"
              "Icon=quendrel\n"
              "Terminal=false\n"
              "Categories=Network;Chat;InstantMessaging;\n");
    // The window's class where it is known: on Wayland the app window's app id.
    EXPECT_EQ(linuxstufe::desktopEintrag(kKopie, "chrome-q__app-Default"),
              linuxstufe::desktopEintrag(kKopie) + "StartupWMClass=chrome-q__app-Default\n");
}

// The Exec value as the file holds it: quoted, '%' doubled, then escaped as a string.
TEST(DesktopEintrag, ExecUngewoehnlicherPfade) {
    struct Fall {
        std::string kopie;
        std::string exec;
    };
    // Two layers add up. Quoting puts one backslash before a quote, '$', backtick or backslash;
    // the string escape then doubles every backslash. So a '$' ends up behind two backslashes in
    // the file, and a single backslash becomes four. A space or line feed forces quotes, a '='
    // alone does not. In the shell form the path is passed as $0 and not pasted into the command,
    // so the shell does not interpret its characters; it is still quoted for the entry when it has
    // a space.
    const Fall faelle[] = {
        {"/home/Ana Maria/q", "Exec=\"/home/Ana Maria/q\""},
        {"/home/a\"b$c`d/q", "Exec=\"/home/a\\\\\"b\\\\$c\\\\`d/q\""},
        {"/home/a\\b/q", "Exec=\"/home/a\\\\\\\\b/q\""},
        // GLib would look for "/home/100%%/q" and refuse the entry: the shell starts it instead.
        {"/home/100%/q", R"(Exec=/bin/sh -c "exec \\"\\$0\\"" /home/100%%/q)"},
        {"/home/a=b 100%/q", R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/home/a=b 100%%/q")"},
        {"/home/a=b/q", "Exec=/home/a=b/q"},
        {"/home/a\nb/q", "Exec=\"/home/a\\nb/q\""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.kopie);
        const std::string eintrag = linuxstufe::desktopEintrag(fall.kopie);
        // The leading line feed makes the search match a key at the start of a line; adding 1
        // steps over it, so the cut begins at "Exec=" and runs to the end of that line.
        const std::size_t anfang = eintrag.find("\nExec=") + 1;
        EXPECT_EQ(eintrag.substr(anfang, eintrag.find('\n', anfang) - anfang), fall.exec);
        // The group header and seven keys make eight. A line feed from the path that was not
        // escaped would make nine and could start a key of its own.
        EXPECT_EQ(std::count(eintrag.begin(), eintrag.end(), '\n'), 8) << "one line per key";
    }
}

// --- where it counts as installed ----------------------------------------------------------

TEST(Installation, AmInstalliertenOrtGeschiehtNichts) {
    struct Fall {
        const char* name;
        std::string datenHeim;  // "": not set
        std::string eigen;
        bool da = true;
    };
    // The second case has no file to look at, so equal text must be enough. The last two name the
    // same place in different spelling, where a plain comparison of the text would install the
    // copy over itself.
    const Fall faelle[] = {
        {"the same text", "", kKopie},
        {"the same text, no file there", "", kKopie, false},
        {"a doubled slash in the variable", "/home/ana/.local//share/", kKopie},
        {"the own path not as the variable spells it", "/home/ana/.local/share",
         "/home/ana/./.local/share/quendrel/quendrel"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a(fall.eigen, fall.da);
        if (!fall.datenHeim.empty()) a.system.setzeUmgebung("XDG_DATA_HOME", fall.datenHeim);
        installieren(a.system, fall.eigen);
        // gtest evaluates the streamed part only when the check fails, so front() is not called on
        // an empty protocol.
        EXPECT_TRUE(a.system.protokoll.empty()) << a.system.protokoll.front();
    }
}

TEST(Installation, AnderswoWirdInstalliert) {
    // Near misses: the copy's own temporary name, a folder whose name merely begins like the real
    // one, and another user's home with the same ending. Comparing just the beginning or the end
    // of the path would take one of them for the installed copy.
    for (const std::string& eigen : {kGeladen, kKopie + ".4242.neu", kOrdner + "2/quendrel",
                                     std::string("/home/bob/.local/share/quendrel/quendrel")}) {
        SCOPED_TRACE(eigen);
        Aufbau a(eigen);
        // An older copy in place must be replaced, not taken as a sign that the work is done.
        a.system.datei(kKopie, "alte Kopie");
        installieren(a.system, eigen);
        EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
        EXPECT_EQ(a.system.fehlerAusgabe, std::vector<std::string>{kEingerichtetLinux});
    }
}

TEST(Installation, OhneBrauchbaresDatenHeimGeschiehtNichts) {
    // XDG_DATA_HOME is unset here, so an empty or relative HOME leaves no data folder. The stage
    // must stop before its first step, or its paths would no longer lie under a home.
    for (const char* heim : {"", "ana"}) {
        SCOPED_TRACE(heim);
        Aufbau a;
        a.system.setzeUmgebung("HOME", heim);
        a.system.protokoll.clear();
        installieren(a.system, kGeladen);
        EXPECT_TRUE(a.system.protokoll.empty()) << a.system.protokoll.front();
    }
}

// --- what it does ------------------------------------------------------------------------

TEST(Installation, KopieSymboleEintraegeWerkzeugeMeldungInDieserFolge) {
    Aufbau a;
    a.system.datei(kKopie, "alte Kopie");

    installieren(a.system, kGeladen);

    // The folder is made and the running file opened before anything is written, so an unreadable
    // source leaves no temporary file.
    std::vector<std::string> erwartet = {"ordner " + kOrdner, "oeffnen " + kGeladen};
    dazu(erwartet, geschrieben(kKopie, true));
    for (int n : kGroessen) {
        erwartet.push_back("ordner " + linux_pfad::ordner(png(n)));
        dazu(erwartet, geschrieben(png(n)));
    }
    erwartet.push_back("ordner " + linux_pfad::ordner(kSvg));
    dazu(erwartet, geschrieben(kSvg));
    // The window class recorded in app-fenster is read before the menu entry is written, because
    // the class becomes part of the entry's text.
    dazu(erwartet,
         {"lesen " + kOrdner + "/app-fenster", "ordner " + kAnwendungen, "lesen " + kMenueEintrag});
    dazu(erwartet, geschrieben(kMenueEintrag));
    // user-dirs.dirs does not exist here, so the Desktop folder in the home is used. No "ordner"
    // line follows: the desktop folder has to exist already and is not created. Unlike the menu
    // entry, this one is created executable.
    erwartet.push_back("lesen /home/ana/.config/user-dirs.dirs");
    dazu(erwartet, geschrieben(kDesktopEintrag, true));
    // gio marks the desktop entry and the other two tools read the folders just filled, so they
    // run after the last write. The message comes at the very end, when what it announces is in
    // place.
    dazu(erwartet,
         {"start /usr/bin/gio", "start /usr/bin/update-desktop-database",
          "start /usr/bin/gtk-update-icon-cache", std::string("stderr ") + kEingerichtetLinux});
    EXPECT_EQ(a.system.protokoll, erwartet);

    EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
    EXPECT_TRUE(a.system.finden(kKopie)->ausfuehrbar);
    EXPECT_FALSE(a.system.finden(kKopie)->ungesichert) << "flushed before the move";
    // Neither a temporary file nor a server.json is left beside the copy.
    EXPECT_EQ(a.system.dateienUnter(kOrdner), std::vector<std::string>{kKopie});

    const auto bilder = symbole::pngBilder(symbole::eingebautesIco());
    // Stops the test before the loop indexes kGroessen with more pictures than it has sizes.
    ASSERT_EQ(bilder.size(), kGroessen.size());
    std::vector<std::string> symbolDateien;
    for (std::size_t i = 0; i < bilder.size(); ++i) {
        EXPECT_EQ(a.system.inhalt(png(kGroessen[i])), Bytes(bilder[i].bytes));
        EXPECT_FALSE(a.system.finden(png(kGroessen[i]))->ausfuehrbar);
        symbolDateien.push_back(png(kGroessen[i]));
    }
    EXPECT_EQ(a.system.inhalt(kSvg), Bytes(symbole::eingebautesSvg()));
    symbolDateien.push_back(kSvg);
    // Sorted as text for the comparison with dateienUnter: "128x128" comes before "16x16", unlike
    // in kGroessen.
    std::sort(symbolDateien.begin(), symbolDateien.end());
    EXPECT_EQ(a.system.dateienUnter(kHicolor), symbolDateien);

    const std::string eintrag = linuxstufe::desktopEintrag(kKopie);
    EXPECT_EQ(a.system.inhalt(kMenueEintrag), eintrag);
    EXPECT_FALSE(a.system.finden(kMenueEintrag)->ausfuehrbar);
    EXPECT_EQ(a.system.inhalt(kDesktopEintrag), eintrag);
    EXPECT_TRUE(a.system.finden(kDesktopEintrag)->ausfuehrbar);

    ASSERT_EQ(a.system.starts.size(), 3u);
    // GNOME desktops start an icon on the desktop only if it is executable and carries this
    // metadata mark, so both are checked.
    EXPECT_EQ(a.system.starts[0].argumente,
              (std::vector<std::string>{"set", kDesktopEintrag, "metadata::trusted", "true"}));
    EXPECT_EQ(a.system.starts[1].argumente, std::vector<std::string>{kAnwendungen});
    // "-f" rebuilds the cache even if it looks current; "-t" does without an index.theme, which a
    // user's own hicolor folder usually lacks.
    EXPECT_EQ(a.system.starts[2].argumente, (std::vector<std::string>{"-f", "-t", kHicolor}));
    for (const Start& s : a.system.starts) EXPECT_EQ(s.warten, Warten::bisEnde);
}

// A new download keeps the window's class that the last app window recorded; a record that
// names none, or none an entry could hold, gives the entry without one.
TEST(Installation, DerMenueEintragBehaeltDieAufgezeichneteKlasse) {
    struct Fall {
        const char* name;
        std::optional<std::string> aufzeichnung;
        std::string klasse;
    };
    // The record has two lines: the window's desktop file name, then its class. A missing or empty
    // second line means no class, while a missing line feed after it does no harm. A class with a
    // control character or backslash is dropped whole, not escaped: the text "chrome\nq" would be
    // read back from an entry with a line feed in it.
    const Fall faelle[] = {
        {"recorded", "chrome-q__app-Default.desktop\nchrome-q__app-Default\n",
         "chrome-q__app-Default"},
        {"no line feed at the end", "chrome-q__app-Default.desktop\nchrome-q__app-Default",
         "chrome-q__app-Default"},
        {"no record", std::nullopt, ""},
        {"a sandboxed browser's: none", "org.chromium.Chromium.chrome-q__app-Default.desktop\n\n",
         ""},
        {"an earlier launcher's, the name alone", "chrome-q__app-Default.desktop\n", ""},
        {"a control character", "x.desktop\nchrome\r-q\n", ""},
        {"a backslash", "x.desktop\nchrome\\nq\n", ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        if (fall.aufzeichnung) a.system.datei(kOrdner + "/app-fenster", *fall.aufzeichnung);
        installieren(a.system, kGeladen);
        EXPECT_EQ(a.system.inhalt(kMenueEintrag), linuxstufe::desktopEintrag(kKopie, fall.klasse));
        EXPECT_EQ(a.system.inhalt(kDesktopEintrag),
                  linuxstufe::desktopEintrag(kKopie, fall.klasse));
    }
}

TEST(Installation, UnterXdgDataHomeUndImDesktopOrdnerDerUserDirs) {
    Aufbau a;
    a.system.setzeUmgebung("XDG_DATA_HOME", "/daten");
    a.system.setzeUmgebung("XDG_CONFIG_HOME", "/konfig");
    // $HOME in the value stands for /home/ana. The file itself is looked for in the configured
    // /konfig, not in ~/.config.
    a.system.datei("/konfig/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    a.system.ordner("/home/ana/Schreibtisch");

    installieren(a.system, kGeladen);

    EXPECT_EQ(a.system.inhalt("/daten/quendrel/quendrel"), kEigeneBytes);
    EXPECT_TRUE(a.system.inhalt("/daten/icons/hicolor/256x256/apps/quendrel.png"));
    const auto eintrag = a.system.inhalt("/daten/applications/quendrel.desktop");
    ASSERT_TRUE(eintrag);
    EXPECT_NE(eintrag->find("\nExec=/daten/quendrel/quendrel\n"), std::string::npos);
    EXPECT_EQ(a.system.inhalt("/home/ana/Schreibtisch/quendrel.desktop"), eintrag);
    // Aufbau made /home/ana/Desktop as well, so this shows that the configured folder replaces the
    // default and is not served in addition to it.
    EXPECT_FALSE(a.system.finden(kDesktopEintrag));
}

TEST(Installation, MisslingtDieKopieGeschiehtSonstNichts) {
    struct Fall {
        const char* name;
        // A plain function pointer: the lambdas below can capture nothing and reach just the
        // constants at file level. That is why they spell out the temporary path instead of using
        // `weg`.
        void (*stoeren)(FakeLinuxSystem&);
        std::string letzte;  // the protocol's last line
    };
    // The clean-up is tried even if the temporary file never came into being. A folder that cannot
    // be created does not end the stage by itself; the write after it fails and cleans up. Only
    // the unreadable own file ends before a write, so nothing is deleted there.
    const std::string weg = "loeschen " + kKopie + ".4242.neu";
    const Fall faelle[] = {
        {"own file unreadable", [](FakeLinuxSystem& s) { s.unlesbar.insert(kGeladen); },
         "oeffnen " + kGeladen},
        {"temporary copy not creatable",
         [](FakeLinuxSystem& s) { s.schreibFehler.insert(kKopie + ".4242.neu"); }, weg},
        {"flush fails", [](FakeLinuxSystem& s) { s.sichernFehler.insert(kKopie + ".4242.neu"); },
         weg},
        {"installed copy not replaceable",
         [](FakeLinuxSystem& s) { s.ersetzenFehler.insert(kKopie); }, weg},
        {"folder not creatable", [](FakeLinuxSystem& s) { s.ordnerFehler.insert(kOrdner); }, weg},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.stoeren(a.system);

        installieren(a.system, kGeladen);

        ASSERT_FALSE(a.system.protokoll.empty());
        EXPECT_EQ(a.system.protokoll.back(), fall.letzte);
        EXPECT_FALSE(a.system.finden(kKopie + ".4242.neu"));
        // This counts files; the folder made before the failure may stay.
        EXPECT_TRUE(a.system.dateienUnter(kDaten).empty());
        EXPECT_FALSE(a.system.finden(kDesktopEintrag));
        EXPECT_TRUE(a.system.starts.empty());
        EXPECT_TRUE(a.system.fehlerAusgabe.empty());
    }
}

// --- the record the installed copy needs ----------------------------------------------------

const std::string kServerJson = kOrdner + "/server.json";
// Address and pin came from a file next to the download, so the copied bytes alone would not carry
// them to the new place.
const GeladenesZiel kAusServerJson{{"https://d.example", "cGlu"}, Herkunft::serverJson};

// Right after the copy, before the icons and entries that point at it.
TEST(Installation, ServerJsonKommtNebenDieKopieWennDerEndblockNichtAllesGab) {
    Aufbau a;
    linuxstufe::installieren(a.system, kGeladen, kAusServerJson);

    // The pin is written along with the url, and the text is compared byte for byte, including the
    // order of the keys.
    EXPECT_EQ(a.system.inhalt(kServerJson), R"({"pin":"cGlu","url":"https://d.example"})");
    std::vector<std::string> erwartet = {"ordner " + kOrdner, "oeffnen " + kGeladen};
    dazu(erwartet, geschrieben(kKopie, true));
    dazu(erwartet, geschrieben(kServerJson));
    // Just the beginning of the protocol is compared; this check keeps the iterator below from
    // running past its end.
    ASSERT_GE(a.system.protokoll.size(), erwartet.size());
    EXPECT_EQ(std::vector<std::string>(a.system.protokoll.begin(),
                                       a.system.protokoll.begin() + erwartet.size()),
              erwartet);
    EXPECT_EQ(a.system.inhalt(kMenueEintrag), linuxstufe::desktopEintrag(kKopie));
}

TEST(Installation, MitEndblockKeinServerJson) {
    Aufbau a;
    installieren(a.system, kGeladen);
    EXPECT_FALSE(a.system.finden(kServerJson));
    EXPECT_TRUE(a.system.finden(kMenueEintrag));
}

// Without it the menu entry would start a copy that finds no address: the stage ends as when the
// copy fails, without entries and without the message.
TEST(Installation, MisslingtServerJsonEndetDieStufeStill) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeLinuxSystem&);
    };
    // The three points at which one write can fail: creating the temporary file, flushing it,
    // moving it into place. In each case the temporary file must go.
    const Fall faelle[] = {
        {"not creatable",
         [](FakeLinuxSystem& s) { s.schreibFehler.insert(kServerJson + ".4242.neu"); }},
        {"flush fails",
         [](FakeLinuxSystem& s) { s.sichernFehler.insert(kServerJson + ".4242.neu"); }},
        {"not replaceable", [](FakeLinuxSystem& s) { s.ersetzenFehler.insert(kServerJson); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.stoeren(a.system);

        linuxstufe::installieren(a.system, kGeladen, kAusServerJson);

        EXPECT_EQ(a.system.protokoll.back(), "loeschen " + kServerJson + ".4242.neu");
        // The copy put in place before is not taken back; it stays as the single file under the
        // data folder.
        EXPECT_EQ(a.system.dateienUnter(kDaten), std::vector<std::string>{kKopie});
        EXPECT_FALSE(a.system.finden(kDesktopEintrag));
        EXPECT_TRUE(a.system.starts.empty());
        EXPECT_TRUE(a.system.fehlerAusgabe.empty());
    }
}

// Like the icon on Windows: a part that fails leaves the others and the message.
TEST(Installation, EinFehlerNachDerKopieHaeltDenRestNichtAuf) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeLinuxSystem&);
        // The files that must be missing afterwards; those in `sollen` but not listed here must
        // exist.
        std::vector<std::string> fehlt;
    };
    const Fall faelle[] = {
        {"one size not creatable",
         [](FakeLinuxSystem& s) { s.schreibFehler.insert(png(48) + ".4242.neu"); },
         {png(48)}},
        {"one size's folder not creatable",
         [](FakeLinuxSystem& s) { s.ordnerFehler.insert(linux_pfad::ordner(png(16))); },
         {png(16)}},
        {"the drawing not flushed",
         [](FakeLinuxSystem& s) { s.sichernFehler.insert(kSvg + ".4242.neu"); },
         {kSvg}},
        {"the tools fail",
         [](FakeLinuxSystem& s) {
             // Every tool start answers with an error, yet the fake still records it, so the count
             // of three below holds for this case too.
             s.beimStart = [](const Start& start) -> Ergebnis<Bytes> {
                 return Fehler{genannt(start.programm, "beendet mit 1")};
             };
         },
         {}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.stoeren(a.system);

        installieren(a.system, kGeladen);

        std::vector<std::string> sollen = {kKopie, kMenueEintrag, kSvg, kDesktopEintrag};
        for (int n : kGroessen) sollen.push_back(png(n));
        for (const std::string& pfad : sollen) {
            const bool fehlt =
                std::find(fall.fehlt.begin(), fall.fehlt.end(), pfad) != fall.fehlt.end();
            // Checked in both directions: a listed file must be absent, and one that is not listed
            // must be there in spite of its neighbour's failure.
            EXPECT_EQ(a.system.inhalt(pfad).has_value(), !fehlt) << pfad;
            EXPECT_FALSE(a.system.finden(pfad + ".4242.neu")) << pfad;
        }
        // One tool's failure must not keep the next from starting.
        EXPECT_EQ(a.system.starts.size(), 3u);
        EXPECT_EQ(a.system.protokoll.back(), std::string("stderr ") + kEingerichtetLinux);
    }
}

// The message sends the user to the menu: without the menu entry the stage ends as silently as
// when the copy fails, and leaves no temporary file behind.
TEST(Installation, MisslingtDerMenueEintragEndetDieStufeStill) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeLinuxSystem&);
    };
    // In the last case a plain file occupies the path of the applications folder. The write inside
    // it then fails, and the stage ends with the same clean-up line as the others.
    const Fall faelle[] = {
        {"not creatable",
         [](FakeLinuxSystem& s) { s.schreibFehler.insert(kMenueEintrag + ".4242.neu"); }},
        {"flush fails, as on a full disk",
         [](FakeLinuxSystem& s) { s.sichernFehler.insert(kMenueEintrag + ".4242.neu"); }},
        {"not replaceable", [](FakeLinuxSystem& s) { s.ersetzenFehler.insert(kMenueEintrag); }},
        {"a file where the folder belongs",
         [](FakeLinuxSystem& s) { s.datei(kAnwendungen, "kein Ordner"); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.stoeren(a.system);

        installieren(a.system, kGeladen);

        EXPECT_EQ(a.system.protokoll.back(), "loeschen " + kMenueEintrag + ".4242.neu");
        EXPECT_FALSE(a.system.finden(kMenueEintrag + ".4242.neu"));
        EXPECT_FALSE(a.system.inhalt(kMenueEintrag));
        // What was installed before the menu entry stays; the desktop entry, the tools and the
        // message are skipped.
        EXPECT_TRUE(a.system.inhalt(kKopie));
        EXPECT_FALSE(a.system.finden(kDesktopEintrag));
        EXPECT_TRUE(a.system.starts.empty());
        EXPECT_TRUE(a.system.fehlerAusgabe.empty());
    }
}

TEST(Installation, OhneDesktopOrdnerKeinEintragDortUndKeinGio) {
    struct Fall {
        const char* name;
        void (*aufbauen)(FakeLinuxSystem&);
        bool versucht = false;  // whether a write there is tried at all
    };
    // Pointing a folder at $HOME is how user-dirs.dirs switches it off, so no entry may land in
    // the home itself. The last case has a proper Desktop folder, but the temporary file cannot be
    // created in it.
    const Fall faelle[] = {
        {"no Desktop folder", [](FakeLinuxSystem&) {}},
        {"a file named Desktop",
         [](FakeLinuxSystem& s) { s.datei("/home/ana/Desktop", "kein Ordner"); }},
        {"desktop set to the home",
         [](FakeLinuxSystem& s) {
             s.datei("/home/ana/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME\"\n");
         }},
        {"the entry there not writable",
         [](FakeLinuxSystem& s) {
             s.ordner("/home/ana/Desktop");
             s.schreibFehler.insert(kDesktopEintrag + ".4242.neu");
         },
         true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Built without the Desktop folder, so that a case alone decides what lies at that path.
        Aufbau a(kGeladen, true, false);
        fall.aufbauen(a.system);

        installieren(a.system, kGeladen);

        EXPECT_FALSE(a.system.inhalt(kDesktopEintrag));
        EXPECT_FALSE(a.system.finden("/home/ana/quendrel.desktop"));
        const auto angelegt = a.nur("anlegen");
        // The fake records a creation even when it fails, so the last case counts 1 and the others
        // 0. The space before the path ties the match to the start of the path in the line.
        EXPECT_EQ(std::count_if(angelegt.begin(), angelegt.end(),
                                [](const std::string& z) {
                                    return z.find(" /home/ana/quendrel.desktop") !=
                                               std::string::npos ||
                                           z.find(" /home/ana/Desktop/") != std::string::npos;
                                }),
                  fall.versucht ? 1 : 0);
        EXPECT_EQ(a.system.inhalt(kMenueEintrag), linuxstufe::desktopEintrag(kKopie));
        // Without a desktop entry gio has nothing to mark and is left out; the other two serve the
        // menu entry and the icons and still run.
        EXPECT_EQ(a.nur("start"),
                  (std::vector<std::string>{"start /usr/bin/update-desktop-database",
                                            "start /usr/bin/gtk-update-icon-cache"}));
        EXPECT_EQ(a.system.protokoll.back(), std::string("stderr ") + kEingerichtetLinux);
    }
}

TEST(Installation, OhneWerkzeugeWirdNichtsGestartet) {
    Aufbau a;
    // The tools lie in /usr/bin, which this PATH leaves out. The relative and the empty part must
    // not lead to the gio beside the download.
    a.system.setzeUmgebung("PATH", "/usr/local/bin:relativ:");
    a.system.programm("/home/ana/Downloads/gio");
    installieren(a.system, kGeladen);
    EXPECT_TRUE(a.system.starts.empty());
    // The tools are extras: the desktop entry is written and the message shown without them.
    EXPECT_EQ(a.system.inhalt(kDesktopEintrag), linuxstufe::desktopEintrag(kKopie));
    EXPECT_EQ(a.system.protokoll.back(), std::string("stderr ") + kEingerichtetLinux);
}

// --- one whole start ---------------------------------------------------------------------

TEST(LinuxMain, GeladeneDateiWirdEingerichtetUndOeffnetDieAdresse) {
    Aufbau a;
    // With a display and zenity present the message goes into a dialog, so standard error stays
    // empty at the end of this test.
    a.system.setzeUmgebung("DISPLAY", ":0");
    a.system.programm("/usr/bin/zenity");
    a.system.programm("/usr/bin/xdg-open");

    linuxMain(a.system);

    const auto& p = a.system.protokoll;
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), "ende " + kGeladen) << "the target check comes first";
    EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
    EXPECT_EQ(a.system.inhalt(kDesktopEintrag), linuxstufe::desktopEintrag(kKopie));

    const auto& starts = a.system.starts;
    // Searched for by name, since the tools of the installation start programs before it.
    const auto zenity = std::find_if(starts.begin(), starts.end(), [](const Start& s) {
        return s.programm == "/usr/bin/zenity";
    });
    ASSERT_NE(zenity, starts.end());
    EXPECT_EQ(zenity->argumente.back(), std::string("--text=") + kEingerichtetLinux);
    ASSERT_FALSE(starts.empty());
    const Start& letzter = starts.back();
    EXPECT_EQ(linux_pfad::dateiname(letzter.programm), "xdg-open");
    EXPECT_EQ(letzter.argumente, std::vector<std::string>{appAdresse("https://q")});
    // The browser is started last and not waited for, unlike the tools, so the launcher can end
    // while it runs.
    EXPECT_EQ(letzter.warten, Warten::nicht);
    // Both sides are positions in the same vector: that of the dialog and that of its last
    // element.
    EXPECT_LT(zenity - starts.begin(), &letzter - &starts.front()) << "the message first";
    EXPECT_TRUE(a.system.fehlerAusgabe.empty());
}

// The whole way: installed from a folder whose server.json names the server, the copy opens the
// same server once that file is gone.
TEST(LinuxMain, InstallierteKopieFindetDenServerDerServerJson) {
    Aufbau a;
    // An own file without a tail block, so the address has to come from the server.json in the
    // same folder.
    a.system.datei(kGeladen,
                   "\x7f"
                   "ELF ohne Block");
    a.system.datei("/home/ana/Downloads/server.json", R"({"url":"https://d.example"})");
    a.system.programm("/usr/bin/xdg-open");
    linuxMain(a.system);
    ASSERT_FALSE(a.system.fehlerAusgabe.empty()) << "the installed message, on standard error";

    // The second start: the original record is gone and the running program is now the installed
    // copy. The recorded starts and messages are cleared, so the checks below see the second run
    // alone. The address can then come just from the server.json that the first run wrote beside
    // the copy.
    a.system.dateiLoeschen("/home/ana/Downloads/server.json");
    a.system.eigenerPfadWert = kKopie;
    a.system.starts.clear();
    a.system.fehlerAusgabe.clear();
    linuxMain(a.system);

    EXPECT_TRUE(a.system.fehlerAusgabe.empty());
    ASSERT_FALSE(a.system.starts.empty());
    EXPECT_EQ(a.system.starts.back().argumente, std::vector<std::string>{"https://d.example/app"});
}

// The running file counts, read once: replaced by another download or deleted while it starts,
// the launcher opens its own server and installs its own bytes, never the other's.
TEST(LinuxMain, ErsetztOderGeloeschtZaehltDieLaufendeDatei) {
    const Bytes andere =
        "\x7f"
        "ELF#QAVR-ZIEL#{\"url\":\"https://andere.example\"}#QAVR-ENDE#\n";
    for (const bool ersetzt : {true, false}) {
        SCOPED_TRACE(ersetzt ? "replaced" : "deleted");
        Aufbau a;
        a.system.programm("/usr/bin/xdg-open");
        // The bytes of the running program, kept apart from what lies at its path. The branches
        // below change the path alone, so a second read through the path would yield `andere` or
        // nothing.
        a.system.laufendeDatei = kEigeneBytes;
        if (ersetzt) {
            a.system.datei(kGeladen, andere);
        } else {
            a.system.dateiLoeschen(kGeladen);
        }

        linuxMain(a.system);

        EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
        // The address came from the tail block of the running bytes, so the copy already has it
        // and needs no record.
        EXPECT_FALSE(a.system.finden(kOrdner + "/server.json"));
        ASSERT_FALSE(a.system.starts.empty());
        EXPECT_EQ(a.system.starts.back().argumente,
                  std::vector<std::string>{appAdresse("https://q")});
        EXPECT_EQ(a.system.fehlerAusgabe, std::vector<std::string>{kEingerichtetLinux});
    }
}

TEST(LinuxMain, DieInstallierteKopieRichtetNichtsEin) {
    // The running program already lies at the installed place, with its address in its tail block.
    // So the start must create no file or folder and show no message, and goes straight on to
    // opening the address.
    Aufbau a(kKopie);
    a.system.programm("/usr/bin/xdg-open");

    linuxMain(a.system);

    EXPECT_TRUE(a.nur("anlegen").empty());
    EXPECT_TRUE(a.nur("ordner").empty());
    EXPECT_TRUE(a.system.fehlerAusgabe.empty());
    ASSERT_FALSE(a.system.starts.empty());
    EXPECT_EQ(linux_pfad::dateiname(a.system.starts.back().programm), "xdg-open");
}

}  // namespace
}  // namespace quendrel
