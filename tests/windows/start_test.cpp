// Child-program starts through the Win32 layer, with a real child that reports what it got.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

using StartTest = MitOrdner;

Ergebnis<Bytes> kindFragen(WindowsSystem& system, std::vector<std::string> argumente,
                           bool verborgen = false, const std::string& programm = kindPfad()) {
    return system.starten(Start{.programm = programm,
                                .argumente = std::move(argumente),
                                .verborgen = verborgen,
                                .warten = Warten::mitAusgabe});
}

TEST_F(StartTest, ArgumenteKommenUnveraendertAn) {
    const std::vector<std::string> faelle = {
        "",
        "einfach",
        "mit leerzeichen",
        "mit\ttab",
        "  ",
        "\"",
        "a\"b",
        "\"ganz\"",
        "a\\b",
        "a\\\\b",
        "ende\\",
        "ende\\\\",
        "mit leer\\",
        "\\\"",
        "a\\\\\\\"b",
        "zeile\nzwei",
        "Skript mit 'einfachen' Anführungen\nund Zeile",
        "äöü ß € 日本 𝄞",
        "*?",
        "^&|<>%",
    };
    std::vector<std::string> argumente{"echo"};
    argumente.insert(argumente.end(), faelle.begin(), faelle.end());
    auto ausgabe = kindFragen(system_, argumente);
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    std::vector<std::string> angekommen = zerlegen(*ausgabe);
    ASSERT_EQ(angekommen.size(), faelle.size());
    for (std::size_t i = 0; i < faelle.size(); ++i)
        EXPECT_EQ(angekommen[i], faelle[i]) << "Fall " << i;
}

TEST_F(StartTest, KeineArgumenteUndEinzelnesLeeres) {
    auto ohne = kindFragen(system_, {"echo"});
    ASSERT_TRUE(ohne) << ohne.fehler();
    EXPECT_EQ(*ohne, "");
    auto leer = kindFragen(system_, {"echo", ""});
    ASSERT_TRUE(leer);
    EXPECT_EQ(zerlegen(*leer), std::vector<std::string>{""});
}

TEST_F(StartTest, ProgrammPfadMitLeerzeichenUndUmlaut) {
    ASSERT_TRUE(CreateDirectoryW(w(in("Mein Ordner ä")).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(w(kindPfad()).c_str(), w(in("Mein Ordner ä\\kind.exe")).c_str(), FALSE));
    auto ausgabe = kindFragen(system_, {"echo", "x y"}, false, in("Mein Ordner ä\\kind.exe"));
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    EXPECT_EQ(zerlegen(*ausgabe), std::vector<std::string>{"x y"});
}

TEST_F(StartTest, AusgabeWirdGanzGesammeltOhneFehlerkanal) {
    // Far more than the pipe holds: the child only finishes if it is read while it runs.
    auto ausgabe = kindFragen(system_, {"menge", "3000000"});
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    EXPECT_EQ(ausgabe->size(), 3000000u);
    EXPECT_EQ(ausgabe->find_first_not_of('x'), std::string::npos);
}

TEST_F(StartTest, SammelnEndetMitDemKindNichtMitDerPipe) {
    // The grandchild keeps the write end open for three seconds after the child has gone.
    auto beginn = std::chrono::steady_clock::now();
    auto ausgabe = kindFragen(system_, {"enkel"});
    auto dauer = std::chrono::steady_clock::now() - beginn;
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    EXPECT_EQ(*ausgabe, "fertig");
    EXPECT_LT(dauer, std::chrono::milliseconds(2500));
    Sleep(3000);  // let the grandchild go before the next test
}

TEST_F(StartTest, StartInformationUndStandardHandles) {
    // dwFlags, wShowWindow, then GetFileType of stdin, stdout, stderr (2: character, 3: pipe).
    auto offen = kindFragen(system_, {"startinfo"});
    ASSERT_TRUE(offen) << offen.fehler();
    EXPECT_EQ(*offen, std::to_string(STARTF_USESTDHANDLES) + " 0 2 3 2");

    auto verborgen = kindFragen(system_, {"startinfo"}, true);
    ASSERT_TRUE(verborgen);
    EXPECT_EQ(*verborgen, std::to_string(STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW) + " " +
                              std::to_string(SW_HIDE) + " 2 3 2");
}

TEST_F(StartTest, NurDieStandardHandlesWerdenVererbt) {
    SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
    win::KernHandle ereignis(CreateEventW(&vererbbar, TRUE, FALSE, nullptr));
    ASSERT_TRUE(ereignis);
    auto zahl = std::to_string(reinterpret_cast<std::uintptr_t>(ereignis.get()));
    auto ausgabe = kindFragen(system_, {"signal", zahl});
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    EXPECT_EQ(WaitForSingleObject(ereignis.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the child could set the parent's event through handle " << zahl;
}

TEST_F(StartTest, BisEndeWartetNichtWartetNicht) {
    auto gewartet = system_.starten(Start{.programm = kindPfad(),
                                          .argumente = {"warte", "500", in("eins")},
                                          .warten = Warten::bisEnde});
    ASSERT_TRUE(gewartet) << gewartet.fehler();
    EXPECT_EQ(*gewartet, "");
    EXPECT_TRUE(gibtEs(in("eins")));

    auto gestartet = system_.starten(Start{.programm = kindPfad(),
                                           .argumente = {"warte", "1500", in("zwei")},
                                           .warten = Warten::nicht});
    ASSERT_TRUE(gestartet) << gestartet.fehler();
    EXPECT_FALSE(gibtEs(in("zwei")));
    for (int i = 0; i < 200 && !gibtEs(in("zwei")); ++i) Sleep(50);
    EXPECT_TRUE(gibtEs(in("zwei"))) << "the child never ran";
    Sleep(200);
}

TEST_F(StartTest, StartfehlerNennenProgrammUndGrund) {
    const std::string fehlt = in("fehlt.exe");
    auto nichtDa = system_.starten(Start{.programm = fehlt, .warten = Warten::nicht});
    ASSERT_FALSE(nichtDa);
    EXPECT_EQ(nichtDa.fehler().rfind(fehlt + ": ", 0), 0u) << nichtDa.fehler();
    EXPECT_NE(nichtDa.fehler().find("(Fehler 2)"), std::string::npos) << nichtDa.fehler();

    dateiAnlegen(in("kaputt.exe"), "kein Programm");
    auto kaputt = system_.starten(Start{.programm = in("kaputt.exe"), .warten = Warten::nicht});
    ASSERT_FALSE(kaputt);
    EXPECT_EQ(kaputt.fehler().rfind(in("kaputt.exe") + ": ", 0), 0u) << kaputt.fehler();
    EXPECT_NE(kaputt.fehler().find("(Fehler "), std::string::npos) << kaputt.fehler();
    EXPECT_EQ(kaputt.fehler().find('\n'), kaputt.fehler().rfind('\n'))  // at most two lines
        << kaputt.fehler();
    EXPECT_EQ(kaputt.fehler().back(), ')');  // trimmed: no line break before the number
    EXPECT_EQ(kaputt.fehler().find("%1"), std::string::npos) << kaputt.fehler();

    auto unbekannt =
        system_.starten(Start{.programm = "quendrel-gibt-es-nicht", .warten = Warten::nicht});
    ASSERT_FALSE(unbekannt);
    EXPECT_NE(unbekannt.fehler().find("quendrel-gibt-es-nicht"), std::string::npos);
}

TEST_F(StartTest, NullzeichenScheitertStattZuKuerzen) {
    auto imArgument = kindFragen(system_, {"echo", std::string("vor\0nach", 8)});
    ASSERT_FALSE(imArgument);
    EXPECT_NE(imArgument.fehler().find(kindPfad()), std::string::npos) << imArgument.fehler();
    EXPECT_FALSE(kindFragen(system_, {"echo"}, false, kindPfad() + std::string("\0x", 2)));
}

// ---- the program lookup through the real file system ----

class SucheTest : public MitOrdner {
protected:
    void SetUp() override {
        MitOrdner::SetUp();
        for (const char* ordner : {"eins", "zwei", "hier"})
            ASSERT_TRUE(CreateDirectoryW(w(in(ordner)).c_str(), nullptr));
    }
    void kopieren(const std::string& ziel) {
        ASSERT_TRUE(CopyFileW(w(kindPfad()).c_str(), w(in(ziel)).c_str(), FALSE)) << ziel;
    }
    // Which file ran: the child's own module file name.
    std::string werLief(const std::string& programm) {
        auto ausgabe = system_.starten(
            Start{.programm = programm, .argumente = {"wer"}, .warten = Warten::mitAusgabe});
        if (!ausgabe) return "fehler: " + ausgabe.fehler();
        std::string wer = text::klein(*ausgabe);
        for (char& c : wer) c = c == '/' ? '\\' : c;
        return wer;
    }
    std::string k(const std::string& name) { return text::klein(in(name)); }
};

TEST_F(SucheTest, PathInSeinerReihenfolge) {
    kopieren("eins\\werkzeug.exe");
    kopieren("zwei\\werkzeug.exe");
    kopieren("zwei\\nurzwei.exe");
    UmgebungsWert path("PATH", in("fehlt") + ";;" + in("eins") + ";" + in("zwei"));
    UmgebungsWert pathext("PATHEXT", ".COM;.EXE");
    AktuellerOrdner hier(in("hier"));
    EXPECT_EQ(werLief("werkzeug"), k("eins\\werkzeug.exe"));
    EXPECT_EQ(werLief("nurzwei"), k("zwei\\nurzwei.exe"));
    EXPECT_EQ(werLief("WERKZEUG.EXE"), k("eins\\werkzeug.exe"));
}

TEST_F(SucheTest, PathextBestimmtEndungenUndIhreReihenfolge) {
    kopieren("eins\\werkzeug.com");
    kopieren("eins\\werkzeug.exe");
    UmgebungsWert path("PATH", in("eins"));
    AktuellerOrdner hier(in("hier"));
    {
        UmgebungsWert pathext("PATHEXT", ".EXE;.COM");
        EXPECT_EQ(werLief("werkzeug"), k("eins\\werkzeug.exe"));
    }
    {
        UmgebungsWert pathext("PATHEXT", "com;;.exe");
        EXPECT_EQ(werLief("werkzeug"), k("eins\\werkzeug.com"));
    }
    {
        UmgebungsWert pathext("PATHEXT", ".BAT");
        EXPECT_EQ(werLief("werkzeug").rfind("fehler: ", 0), 0u);
    }
}

TEST_F(SucheTest, TrefferImAktuellenOrdnerWirdNieGestartet) {
    kopieren("hier\\werkzeug.exe");
    kopieren("eins\\werkzeug.exe");
    UmgebungsWert pathext("PATHEXT", ".EXE");
    AktuellerOrdner hier(in("hier"));
    {
        UmgebungsWert path("PATH", in("eins"));
        std::string fehler = werLief("werkzeug");
        EXPECT_EQ(fehler.rfind("fehler: ", 0), 0u) << fehler;
        EXPECT_NE(fehler.find("werkzeug"), std::string::npos) << fehler;

        UmgebungsWert aus("NoDefaultCurrentDirectoryInExePath", "");
        EXPECT_EQ(werLief("werkzeug"), k("eins\\werkzeug.exe"));
    }
    {
        // The current folder on the search path is the same file: that one runs.
        UmgebungsWert path("PATH", in("hier"));
        EXPECT_EQ(werLief("werkzeug"), k("hier\\werkzeug.exe"));
    }
    {
        UmgebungsWert path("PATH", in("zwei"));
        EXPECT_EQ(werLief("werkzeug").rfind("fehler: ", 0), 0u);
    }
}

TEST_F(SucheTest, ProgrammMitOrdner) {
    kopieren("eins\\werkzeug.exe");
    kopieren("eins\\ohne");
    UmgebungsWert pathext("PATHEXT", ".EXE");
    EXPECT_EQ(werLief(in("eins\\werkzeug")), k("eins\\werkzeug.exe"));
    EXPECT_EQ(werLief(in("eins/werkzeug.exe")), k("eins\\werkzeug.exe"));
    // Not an executable extension and no such file with one: nothing to start.
    EXPECT_EQ(werLief(in("eins\\ohne")).rfind("fehler: ", 0), 0u);
}

}  // namespace
}  // namespace quendrel::test
