// Command-line quoting, checked through the C run-time's own parsing rules, and the program lookup.
#include <gtest/gtest.h>

#include "befehlszeile.h"
#include "fake_system.h"

namespace quendrel {
namespace {

using test::FakeSystem;

// argv as the Microsoft C run-time builds it from a command line. The program name is read
// without escapes (quotes only group); then for each argument: 2n backslashes and a quote give n
// backslashes and toggle quoting, 2n+1 and a quote give n backslashes and a literal quote, other
// backslashes are literal, and "" inside quotes is a literal quote that stays inside (the rule
// since the 2008 run-time).
std::vector<std::string> argvLesen(std::string_view z) {
    std::vector<std::string> argv(1);
    std::size_t i = 0;
    for (bool drin = false; i < z.size(); ++i) {
        if (z[i] == '"') {
            drin = !drin;
        } else if (!drin && (z[i] == ' ' || z[i] == '\t')) {
            break;
        } else {
            argv[0] += z[i];
        }
    }
    for (;;) {
        while (i < z.size() && (z[i] == ' ' || z[i] == '\t')) ++i;
        if (i == z.size()) return argv;
        std::string arg;
        bool drin = false;
        while (i < z.size() && (drin || (z[i] != ' ' && z[i] != '\t'))) {
            std::size_t n = 0;
            while (i + n < z.size() && z[i + n] == '\\') ++n;
            if (i + n < z.size() && z[i + n] == '"') {
                arg.append(n / 2, '\\');
                i += n;
                if (n % 2 == 1) {
                    arg += '"', ++i;
                } else if (drin && i + 1 < z.size() && z[i + 1] == '"') {
                    arg += '"', i += 2;
                } else {
                    drin = !drin, ++i;
                }
            } else if (n > 0) {
                arg.append(n, '\\'), i += n;
            } else {
                arg += z[i++];
            }
        }
        argv.push_back(arg);
    }
}

TEST(ArgvLesen, DerPrueferSelbstKenntDieRegeln) {
    using V = std::vector<std::string>;
    EXPECT_EQ(
        argvLesen(R"("C:\a b\x.exe" a\\b "c d" e\"f g\\\"h "" "i""j" k\\"l m")"),
        (V{R"(C:\a b\x.exe)", R"(a\\b)", "c d", R"(e"f)", R"(g\"h)", "", R"(i"j)", R"(k\l m)"}));
    EXPECT_EQ(argvLesen("x\\\"y a\"\tb"), (V{"x\\y a", "b"}));  // argv[0] knows no escapes
}

struct QuoteFall {
    const char* name;
    std::string argument;
    std::string gequotet;
};

class Quoten : public ::testing::TestWithParam<QuoteFall> {};

TEST_P(Quoten, GibtGenauDieseFormUndKommtUnveraendertZurueck) {
    const QuoteFall& f = GetParam();
    EXPECT_EQ(argumentQuoten(f.argument), f.gequotet);
    const auto argv = argvLesen(befehlszeileBauen("prog", {"vorher", f.argument, "nachher"}));
    EXPECT_EQ(argv, (std::vector<std::string>{"prog", "vorher", f.argument, "nachher"}));
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Quoten,
    ::testing::Values(
        QuoteFall{"leer", "", R"("")"}, QuoteFall{"einfach", "--no-first-run", "--no-first-run"},
        QuoteFall{"leerzeichen", "a b", R"("a b")"}, QuoteFall{"tabulator", "a\tb", "\"a\tb\""},
        QuoteFall{"nurLeerzeichen", " ", R"(" ")"},
        QuoteFall{"pfadOhneLeerzeichen", R"(C:\Users\ana\x)", R"(C:\Users\ana\x)"},
        QuoteFall{"rueckstrichAmEndeOhneQuotes", R"(C:\dir\)", R"(C:\dir\)"},
        QuoteFall{"rueckstrichVorSchlussquote", R"(C:\Program Files\)", R"("C:\Program Files\\")"},
        QuoteFall{"zweiRueckstricheVorSchlussquote", R"(a b\\)", R"("a b\\\\")"},
        QuoteFall{"quoteAllein", R"(")", R"(\")"}, QuoteFall{"quoteInnen", R"(a"b)", R"(a\"b)"},
        QuoteFall{"rueckstrichVorQuote", R"(a\"b)", R"(a\\\"b)"},
        QuoteFall{"zweiRueckstricheVorQuote", R"(a\\"b)", R"(a\\\\\"b)"},
        QuoteFall{"quoteMitLeerzeichen", R"(say "hi" now)", R"("say \"hi\" now")"},
        QuoteFall{"zweiQuotes", R"("")", R"(\"\")"},
        QuoteFall{"rueckstricheMitten", R"(a\\b c)", R"("a\\b c")"},
        QuoteFall{"zeilenumbruch", "a\nb", "a\nb"},
        QuoteFall{
            "skript",
            "$s = New-Object -ComObject WScript.Shell\n$l = $s.CreateShortcut('C:\\Users\\ana x\\Q.lnk')\n$l.Save()",
            "\"$s = New-Object -ComObject WScript.Shell\n$l = $s.CreateShortcut('C:\\Users\\ana x\\Q.lnk')\n$l.Save()\""},
        QuoteFall{"adresseMitLeerzeichen", "https://a.example/x y/app",
                  R"("https://a.example/x y/app")"},
        QuoteFall{"umlaute",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e Dich",
                  "\"Gr\xC3\xBC\xC3\x9F"
                  "e Dich\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BefehlszeileBauen, ProgrammUndArgumenteMitEinfachenLeerzeichen) {
    EXPECT_EQ(befehlszeileBauen("rundll32", {"url.dll,FileProtocolHandler", "https://a/x y/app"}),
              R"(rundll32 url.dll,FileProtocolHandler "https://a/x y/app")");
    EXPECT_EQ(befehlszeileBauen("reg", {}), "reg");
    EXPECT_EQ(befehlszeileBauen("reg", {"", ""}), R"(reg "" "")");
}

TEST(BefehlszeileBauen, ProgrammpfadMitLeerzeichenBleibtEinArgv0) {
    const std::string programm = R"(C:\Program Files\Google\Chrome\Application\chrome.exe)";
    const std::vector<std::string> argumente = {"--app=https://a/app",
                                                "--user-data-dir=C:\\Users\\ana x\\Profil"};
    const std::string zeile = befehlszeileBauen(programm, argumente);
    EXPECT_EQ(zeile.substr(0, programm.size() + 2), "\"" + programm + "\"");
    const auto argv = argvLesen(zeile);
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_EQ(argv[0], programm);
    EXPECT_EQ(argv[2], argumente[1]);
}

TEST(BefehlszeileBauen, Argv0KenntKeineMaskierung) {
    // argv[0] is read up to the closing quote, backslashes as they are.
    for (const std::string programm :
         {R"(C:\Ordner mit Leerzeichen\)", R"(C:\a b\\x.exe)", "prog", R"(C:\x\y.exe)"}) {
        const auto argv = argvLesen(befehlszeileBauen(programm, {"x"}));
        ASSERT_EQ(argv.size(), 2u) << programm;
        EXPECT_EQ(argv[0], programm);
    }
    EXPECT_EQ(befehlszeileBauen("", {}), R"("")");
}

TEST(AusfuehrbareEndungen, Tabelle) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ausfuehrbareEndungen(""), (V{".com", ".exe", ".bat", ".cmd"}));
    EXPECT_EQ(ausfuehrbareEndungen(".COM;.EXE;.BAT;.CMD;.VBS;.MSC"),
              (V{".com", ".exe", ".bat", ".cmd", ".vbs", ".msc"}));
    EXPECT_EQ(ausfuehrbareEndungen("EXE;;.Bat;"), (V{".exe", ".bat"}));
    EXPECT_EQ(ausfuehrbareEndungen(";"), V{});
    EXPECT_EQ(ausfuehrbareEndungen(".\xC3\x84X"), V{".\xC3\xA4x"});
}

// A machine with the usual search path, started from the Downloads folder.
class ProgrammFinden : public ::testing::Test {
protected:
    ProgrammFinden() {
        sys.setzeUmgebung("PATH", "C:\\Windows\\System32;C:\\Windows;C:\\Tools");
        sys.datei("C:\\Windows\\System32\\reg.exe");
        sys.datei("C:\\Windows\\System32\\rundll32.exe");
        sys.datei("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    }

    Ergebnis<std::string> finden(const std::string& programm) {
        return programmFinden(sys, programm);
    }

    static void istRelativFehler(const Ergebnis<std::string>& e, const std::string& programm) {
        ASSERT_FALSE(e.ok());
        EXPECT_EQ(e.fehler(),
                  "\u201E" + programm +
                      "\u201C: nur relativ zum aktuellen Ordner gefunden, daher nicht gestartet");
    }

    static void istNichtGefunden(const Ergebnis<std::string>& e, const std::string& programm) {
        ASSERT_FALSE(e.ok());
        EXPECT_EQ(e.fehler(), "\u201E" + programm + "\u201C: Programm nicht gefunden");
    }

    FakeSystem sys;
};

TEST_F(ProgrammFinden, ErsterTrefferImSuchpfad) {
    sys.datei("C:\\Tools\\reg.exe");
    sys.datei("C:\\Tools\\jq.exe");
    EXPECT_EQ(*finden("reg"), "C:\\Windows\\System32\\reg.exe");
    EXPECT_EQ(*finden("jq"), "C:\\Tools\\jq.exe");
    EXPECT_EQ(*finden("reg.exe"), "C:\\Windows\\System32\\reg.exe");
    EXPECT_EQ(*finden("REG.EXE"), "C:\\Windows\\System32\\REG.EXE");
    istNichtGefunden(finden("keins"), "keins");
}

TEST_F(ProgrammFinden, EndungenInDerReihenfolgeVonPathext) {
    sys.datei("C:\\Tools\\werk.cmd");
    sys.datei("C:\\Tools\\werk.exe");
    EXPECT_EQ(*finden("werk"), "C:\\Tools\\werk.exe");  // default order: .com .exe .bat .cmd
    sys.setzeUmgebung("PATHEXT", ".CMD;.EXE");
    EXPECT_EQ(*finden("werk"), "C:\\Tools\\werk.cmd");
    sys.setzeUmgebung("PATHEXT", ".COM");
    istNichtGefunden(finden("werk"), "werk");
    EXPECT_EQ(*finden("werk.exe"), "C:\\Tools\\werk.exe");  // a named extension is taken as it is
}

TEST_F(ProgrammFinden, NameMitEndungOderDoppelterEndung) {
    sys.datei("C:\\Tools\\notiz.txt");
    sys.datei("C:\\Tools\\alt.bat.exe");
    EXPECT_EQ(*finden("notiz.txt"), "C:\\Tools\\notiz.txt");
    EXPECT_EQ(*finden("alt.bat"), "C:\\Tools\\alt.bat.exe");
}

TEST_F(ProgrammFinden, OrdnerMitPassendemNamenWerdenUebergangen) {
    sys.ordner("C:\\Windows\\jq.exe");
    sys.ordner("C:\\Windows\\System32\\jq");
    sys.datei("C:\\Tools\\jq.exe");
    EXPECT_EQ(*finden("jq"), "C:\\Tools\\jq.exe");
    EXPECT_EQ(*finden("jq.exe"), "C:\\Tools\\jq.exe");
}

TEST_F(ProgrammFinden, TrefferImAktuellenOrdnerWirdNieGestartet) {
    sys.datei("C:\\Users\\ana\\Downloads\\reg.exe");
    istRelativFehler(finden("reg"), "reg");
    sys.datei("C:\\Users\\ana\\Downloads\\nurhier.bat");
    istRelativFehler(finden("nurhier"), "nurhier");
}

TEST_F(ProgrammFinden, DieselbeDateiImAktuellenOrdnerIstKeinHindernis) {
    sys.aktuellerOrdnerWert = "c:\\windows\\system32";
    EXPECT_EQ(*finden("reg"), "C:\\Windows\\System32\\reg.exe");
    sys.aktuellerOrdnerWert = "C:\\Users\\ana\\Downloads";
    sys.verknuepfung("C:\\Users\\ana\\Downloads\\rundll32.exe",
                     "C:\\Windows\\System32\\rundll32.exe");
    EXPECT_EQ(*finden("rundll32"), "C:\\Windows\\System32\\rundll32.exe");
}

TEST_F(ProgrammFinden, OhneAktuellenOrdnerWennDieVariableGesetztIst) {
    sys.datei("C:\\Users\\ana\\Downloads\\reg.exe");
    sys.datei("C:\\Users\\ana\\Downloads\\nurhier.exe");
    sys.setzeUmgebung("NoDefaultCurrentDirectoryInExePath", "");  // defined is enough, any value
    EXPECT_EQ(*finden("reg"), "C:\\Windows\\System32\\reg.exe");
    istNichtGefunden(finden("nurhier"), "nurhier");
}

TEST_F(ProgrammFinden, TrefferInRelativemSuchpfadOrdnerScheitert) {
    sys.setzeUmgebung("PATH", "bin;leer;C:\\Windows\\System32");
    sys.datei("C:\\Users\\ana\\Downloads\\bin\\reg.exe");
    istRelativFehler(finden("reg"), "reg");
    EXPECT_EQ(*finden("rundll32"),
              "C:\\Windows\\System32\\rundll32.exe");  // relative folders without a match
}

TEST_F(ProgrammFinden, LeereUndGequoteteSuchpfadEintraege) {
    sys.setzeUmgebung("PATH", ";;\"C:\\Meine;Werkzeuge\";\"C:\\Program Files\\Git\\cmd\";");
    sys.datei("C:\\Meine;Werkzeuge\\eins.exe");
    sys.datei("C:\\Program Files\\Git\\cmd\\git.exe");
    EXPECT_EQ(*finden("eins"), "C:\\Meine;Werkzeuge\\eins.exe");
    EXPECT_EQ(*finden("git"), "C:\\Program Files\\Git\\cmd\\git.exe");
    sys.loescheUmgebung("PATH");
    istNichtGefunden(finden("git"), "git");
}

TEST_F(ProgrammFinden, ProgrammMitAusfuehrbarerEndungUndOrdnerOhneBlickAufDieFestplatte) {
    for (const char* p :
         {"C:\\Fehlt\\chrome.exe", "C:/Fehlt/Chrome.EXE", "D:chrome.cmd", "x\\y.com"}) {
        auto e = finden(p);
        ASSERT_TRUE(e.ok()) << p;
        EXPECT_EQ(*e, p);
    }
}

TEST_F(ProgrammFinden, ProgrammMitOrdnerSonstAlsKandidat) {
    sys.datei("C:\\Apps\\start.exe");
    sys.datei("C:\\Apps\\skript.bat");
    sys.ordner("C:\\Apps\\ordner.txt");
    EXPECT_EQ(*finden("C:\\Apps\\start"), "C:\\Apps\\start.exe");
    istNichtGefunden(finden("C:\\Apps\\fehlt"), "C:\\Apps\\fehlt");
    istNichtGefunden(finden("C:\\Apps\\ordner.txt"), "C:\\Apps\\ordner.txt");
    sys.setzeUmgebung("PATHEXT", ".EXE");
    EXPECT_EQ(*finden("C:\\Apps\\skript.bat"),
              "C:\\Apps\\skript.bat");  // not executable by PATHEXT, but there
    istNichtGefunden(finden("C:\\Apps\\nichts.bat"), "C:\\Apps\\nichts.bat");
}

}  // namespace
}  // namespace quendrel
