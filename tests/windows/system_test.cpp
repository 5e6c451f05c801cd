// The Win32 layer's paths, files, folders and environment, on the real file system.
#include <gtest/gtest.h>

#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

using SystemTest = MitOrdner;

TEST_F(SystemTest, EigenerPfadIstDieLaufendeDatei) {
    std::string pfad = system_.eigenerPfad();
    EXPECT_TRUE(text::gleichOhneGross(pfad.substr(pfad.find_last_of('\\') + 1),
                                      "quendrel-windows-tests.exe"))
        << pfad;
    EXPECT_EQ(pfad.substr(1, 2), ":\\") << pfad;
    PfadArt art = system_.pfadPruefen(pfad);
    EXPECT_TRUE(art.gibtEs && !art.istOrdner) << pfad;
}

TEST_F(SystemTest, ElementHatDenGespeichertenNamen) {
    dateiAnlegen(in("Gross.TXT"));
    ASSERT_TRUE(CreateDirectoryW(w(in("Ein Ordner")).c_str(), nullptr));

    ElementInfo datei = system_.elementPruefen(in("gROSS.txt"));
    EXPECT_EQ(datei.art, ElementArt::eintrag);
    EXPECT_EQ(datei.name, "Gross.TXT");

    ElementInfo ordner = system_.elementPruefen(in("ein ordner"));
    EXPECT_EQ(ordner.art, ElementArt::eintrag);
    EXPECT_EQ(ordner.name, "Ein Ordner");

    EXPECT_EQ(system_.elementPruefen("C:\\").art, ElementArt::eintrag);
}

TEST_F(SystemTest, ElementAusKurzemNamenHatDenLangenNamen) {
    dateiAnlegen(in("Ein langer Dateiname.txt"));
    std::wstring kurz(32768, L'\0');
    kurz.resize(GetShortPathNameW(w(in("Ein langer Dateiname.txt")).c_str(), kurz.data(),
                                  static_cast<DWORD>(kurz.size())));
    std::string kurzName = win::schmal(kurz.substr(kurz.find_last_of(L'\\') + 1));
    if (kurz.empty() || kurzName == "Ein langer Dateiname.txt") GTEST_SKIP() << "no short names";

    ElementInfo info = system_.elementPruefen(win::schmal(kurz));
    EXPECT_EQ(info.art, ElementArt::eintrag) << kurzName;
    EXPECT_EQ(info.name, "Ein langer Dateiname.txt");
}

TEST_F(SystemTest, ElementFehltOhneEintragOderMitSuchmuster) {
    dateiAnlegen(in("da.txt"));
    EXPECT_EQ(system_.elementPruefen(in("fehlt.txt")).art, ElementArt::fehlt);
    EXPECT_EQ(system_.elementPruefen(in("fehlt\\da.txt")).art, ElementArt::fehlt);
    // A wildcard would otherwise answer with whatever entry matches it.
    EXPECT_EQ(system_.elementPruefen(in("*")).art, ElementArt::fehlt);
    EXPECT_EQ(system_.elementPruefen(in("d?.txt")).art, ElementArt::fehlt);
    EXPECT_EQ(system_.elementPruefen(in(std::string("da.txt\0x", 8))).art, ElementArt::fehlt);
}

TEST_F(SystemTest, UnixLinksUnterWine) {
    if (!unterWine()) GTEST_SKIP() << "Unix links exist only under Wine";
    ASSERT_TRUE(CreateDirectoryW(w(in("echt")).c_str(), nullptr));
    dateiAnlegen(in("echt\\datei.txt"), "inhalt");
    dateiAnlegen(in("weg.txt"));
    struct Aufraeumen {
        std::vector<std::string> links;
        ~Aufraeumen() {
            for (const auto& link : links) unixLinkEntfernen(link);
        }
    } aufraeumen{{in("ordnerlink"), in("dateilink"), in("verwaist")}};
    ASSERT_TRUE(unixLinkAnlegen(in("echt"), in("ordnerlink"), true));
    ASSERT_TRUE(unixLinkAnlegen("echt/datei.txt", in("dateilink"), false));
    ASSERT_TRUE(unixLinkAnlegen(in("weg.txt"), in("verwaist"), true));
    ASSERT_TRUE(DeleteFileW(w(in("weg.txt")).c_str()));

    // A link to a folder shows as a reparse point whose target Wine does not hand out: the walk
    // must stop there rather than take it for a plain folder.
    ElementInfo ordnerLink = system_.elementPruefen(in("ordnerlink"));
    EXPECT_EQ(ordnerLink.name, "ordnerlink");
    EXPECT_NE(ordnerLink.art, ElementArt::fehlt);
    EXPECT_NE(ordnerLink.art, ElementArt::eintrag);
    if (ordnerLink.art == ElementArt::verknuepfung) {
        EXPECT_EQ(text::klein(ordnerLink.ziel), text::klein(in("echt")));
    }

    // Wine shows a Unix link to a file as the file itself, and a dangling one not at all.
    ElementInfo dateiLink = system_.elementPruefen(in("dateilink"));
    EXPECT_TRUE(dateiLink.art == ElementArt::eintrag || dateiLink.art == ElementArt::verknuepfung);
    EXPECT_EQ(dateiLink.name, "dateilink");
    EXPECT_EQ(system_.elementPruefen(in("verwaist")).art, ElementArt::fehlt);

    // The path test follows links: through the folder link, and nowhere for a dangling one.
    PfadArt durch = system_.pfadPruefen(in("ordnerlink"));
    EXPECT_TRUE(durch.gibtEs);
    EXPECT_TRUE(durch.istOrdner);
    EXPECT_TRUE(system_.pfadPruefen(in("ordnerlink\\datei.txt")).gibtEs);
    EXPECT_FALSE(system_.pfadPruefen(in("verwaist")).gibtEs);
    EXPECT_TRUE(system_.gleicheDatei(in("ordnerlink\\datei.txt"), in("echt\\datei.txt")));
    EXPECT_TRUE(system_.gleicheDatei(in("dateilink"), in("echt\\datei.txt")));
    EXPECT_EQ(*system_.dateiLesen(in("dateilink"), 100), "inhalt");
}

TEST_F(SystemTest, UmgebungUnterscheidetFehlendVonLeer) {
    {
        UmgebungsWert leer("QUENDREL_TEST_LEER", "");
        UmgebungsWert fehlt("QUENDREL_TEST_FEHLT", std::nullopt);
        UmgebungsWert lang("QUENDREL_TEST_LANG", std::string(5000, 'a') + "ü€𝄞");
        EXPECT_EQ(system_.umgebungsVariable("QUENDREL_TEST_LEER"), std::optional<std::string>(""));
        EXPECT_EQ(system_.umgebungsVariable("QUENDREL_TEST_FEHLT"), std::nullopt);
        EXPECT_EQ(system_.umgebungsVariable("quendrel_test_lang"),
                  std::string(5000, 'a') + "ü€𝄞");
    }
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_TEST_LANG"), std::nullopt);
    EXPECT_EQ(system_.umgebungsVariable(""), std::nullopt);
    EXPECT_EQ(system_.umgebungsVariable(std::string("PATH\0x", 6)), std::nullopt);
}

TEST_F(SystemTest, AktuellerOrdner) {
    ASSERT_TRUE(CreateDirectoryW(w(in("Übergröße")).c_str(), nullptr));
    AktuellerOrdner hier(in("Übergröße"));
    EXPECT_TRUE(text::gleichOhneGross(system_.aktuellerOrdner(), in("Übergröße")))
        << system_.aktuellerOrdner();
}

TEST_F(SystemTest, EndeLesenNimmtNurDasEndeEinerGrossenDatei) {
    // 100 MiB, all but the end left unwritten: reading the whole file would take the time to
    // notice, and the content checks that the bytes come from the very end.
    constexpr LONGLONG kGroesse = 100LL * 1024 * 1024;
    std::string ende;
    for (int i = 0; i < 5000; ++i) ende += static_cast<char>('a' + i % 26);
    {
        win::DateiHandle h(CreateFileW(w(in("gross.bin")).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(h);
        LARGE_INTEGER stelle{};
        stelle.QuadPart = kGroesse - static_cast<LONGLONG>(ende.size());
        ASSERT_TRUE(SetFilePointerEx(h.get(), stelle, nullptr, FILE_BEGIN));
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h.get(), ende.data(), static_cast<DWORD>(ende.size()), &n, nullptr));
    }
    auto gelesen = system_.endeLesen(in("gross.bin"), 4096);
    ASSERT_TRUE(gelesen) << gelesen.fehler();
    EXPECT_EQ(*gelesen, ende.substr(ende.size() - 4096));
}

TEST_F(SystemTest, EndeLesenKurzerDateienUndFehler) {
    dateiAnlegen(in("kurz.bin"), std::string("ab\0cd", 5));
    auto ganz = system_.endeLesen(in("kurz.bin"), 4096);
    ASSERT_TRUE(ganz);
    EXPECT_EQ(*ganz, std::string("ab\0cd", 5));
    EXPECT_EQ(*system_.endeLesen(in("kurz.bin"), 2), "cd");
    EXPECT_EQ(*system_.endeLesen(in("kurz.bin"), 0), "");

    dateiAnlegen(in("leer.bin"));
    EXPECT_EQ(*system_.endeLesen(in("leer.bin"), 4096), "");

    auto fehlt = system_.endeLesen(in("fehlt.bin"), 4096);
    ASSERT_FALSE(fehlt);
    EXPECT_NE(fehlt.fehler().find(in("fehlt.bin")), std::string::npos) << fehlt.fehler();
    EXPECT_NE(fehlt.fehler().find("(Fehler 2)"), std::string::npos) << fehlt.fehler();
}

// Everything a piecewise writer wrote, read back through a piecewise reader.
std::string stueckweiseLesen(LeseDatei& datei, std::size_t stueck) {
    std::string inhalt, puffer(stueck, '\0');
    for (;;) {
        auto n = datei.lesen(puffer.data(), puffer.size());
        if (!n || *n == 0) return inhalt;
        inhalt.append(puffer.data(), *n);
    }
}

TEST_F(SystemTest, StueckweiseSchreibenSichernUndLesen) {
    const std::string binaer("\0\x01\xff\r\n\n\x1a ende", 12);
    dateiAnlegen(in("d.bin"), std::string(200000, 'z'));
    {
        auto datei = system_.dateiZumSchreiben(in("d.bin"));  // truncates
        ASSERT_TRUE(datei) << datei.fehler();
        ASSERT_TRUE((*datei)->schreiben(binaer.substr(0, 5)));
        ASSERT_TRUE((*datei)->schreiben(""));
        ASSERT_TRUE((*datei)->schreiben(binaer.substr(5)));
        EXPECT_TRUE((*datei)->sichern());
        // Held for this writer alone: no second writer meanwhile.
        EXPECT_FALSE(system_.dateiZumSchreiben(in("d.bin")));
    }
    DWORD attribute = GetFileAttributesW(w(in("d.bin")).c_str());
    EXPECT_FALSE(attribute & FILE_ATTRIBUTE_READONLY);

    auto datei = system_.dateiZumLesen(in("d.bin"));
    ASSERT_TRUE(datei) << datei.fehler();
    EXPECT_EQ((*datei)->groesse(), binaer.size());
    EXPECT_EQ(stueckweiseLesen(**datei, 5), binaer);
    char rest = 0;
    EXPECT_EQ(*(*datei)->lesen(&rest, 1), 0u) << "at the end";

    ASSERT_TRUE(system_.dateiZumSchreiben(in("leer.bin")));
    auto leer = system_.dateiZumLesen(in("leer.bin"));
    ASSERT_TRUE(leer);
    EXPECT_EQ((*leer)->groesse(), 0u);
    EXPECT_EQ(stueckweiseLesen(**leer, 5), "");
}

// The size is the one at the opening; what another program writes meanwhile shows in the
// reading, so a reader can tell the two apart.
TEST_F(SystemTest, StueckweiseLesenBehaeltDieGroesseDerOeffnung) {
    dateiAnlegen(in("waechst.bin"), "abc");
    auto datei = system_.dateiZumLesen(in("waechst.bin"));
    ASSERT_TRUE(datei) << datei.fehler();
    {
        win::DateiHandle anderer(CreateFileW(w(in("waechst.bin")).c_str(), FILE_APPEND_DATA,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(anderer) << "others may write while it is read";
        DWORD n = 0;
        WriteFile(anderer.get(), "de", 2, &n, nullptr);
    }
    EXPECT_EQ((*datei)->groesse(), 3u);
    EXPECT_EQ(stueckweiseLesen(**datei, 2), "abcde");
}

TEST_F(SystemTest, StueckweiseFehlerNennenPfadUndGrund) {
    auto ohneOrdner = system_.dateiZumSchreiben(in("fehlt\\d.bin"));
    ASSERT_FALSE(ohneOrdner);
    EXPECT_NE(ohneOrdner.fehler().find(in("fehlt\\d.bin")), std::string::npos);
    EXPECT_NE(ohneOrdner.fehler().find("(Fehler 3)"), std::string::npos) << ohneOrdner.fehler();
    ASSERT_TRUE(CreateDirectoryW(w(in("ordner.neu")).c_str(), nullptr));
    EXPECT_FALSE(system_.dateiZumSchreiben(in("ordner.neu")));

    auto fehlt = system_.dateiZumLesen(in("fehlt.bin"));
    ASSERT_FALSE(fehlt);
    EXPECT_NE(fehlt.fehler().find("(Fehler 2)"), std::string::npos) << fehlt.fehler();
    EXPECT_FALSE(system_.dateiZumLesen(in(".")));  // a folder is no file
}

TEST_F(SystemTest, DateiLesenHoechstens) {
    dateiAnlegen(in("vier.bin"), std::string("ab\0d", 4));
    EXPECT_EQ(*system_.dateiLesen(in("vier.bin"), 4), std::string("ab\0d", 4));
    auto zuGross = system_.dateiLesen(in("vier.bin"), 3);
    ASSERT_FALSE(zuGross);
    EXPECT_NE(zuGross.fehler().find(in("vier.bin")), std::string::npos) << zuGross.fehler();
    dateiAnlegen(in("leer.bin"));
    EXPECT_EQ(*system_.dateiLesen(in("leer.bin"), 0), "");
    EXPECT_FALSE(system_.dateiLesen(in("fehlt.bin"), 100));
    EXPECT_FALSE(system_.dateiLesen(in("."), 100));  // a folder is no file
}

TEST_F(SystemTest, ProzessKennungIstDieEigene) {
    EXPECT_EQ(system_.prozessKennung(), GetCurrentProcessId());
}

TEST_F(SystemTest, SchreibenScheitertAnEinemLaufendenProgramm) {
    ASSERT_TRUE(CopyFileW(w(kindPfad()).c_str(), w(in("laeuft.exe")).c_str(), FALSE));
    ASSERT_TRUE(system_.starten({in("laeuft.exe"), {"warte", "3000", in("fertig")}, false,
                                 Warten::nicht}));
    Sleep(300);  // until the image is mapped
    EXPECT_FALSE(system_.dateiZumSchreiben(in("laeuft.exe")));
    dateiAnlegen(in("neu.tmp"), "neu");
    EXPECT_FALSE(system_.dateiErsetzen(in("neu.tmp"), in("laeuft.exe")));
    for (int i = 0; i < 200 && !gibtEs(in("fertig")); ++i) Sleep(50);
    Sleep(200);  // until it has gone and the folder can be removed
}

TEST_F(SystemTest, DateiErsetzenUndLoeschen) {
    dateiAnlegen(in("neu.tmp"), "neu");
    dateiAnlegen(in("alt.txt"), "alt");
    ASSERT_TRUE(system_.dateiErsetzen(in("neu.tmp"), in("alt.txt")));
    EXPECT_EQ(*system_.dateiLesen(in("alt.txt"), 100), "neu");
    EXPECT_FALSE(gibtEs(in("neu.tmp")));

    auto ohneQuelle = system_.dateiErsetzen(in("neu.tmp"), in("alt.txt"));
    ASSERT_FALSE(ohneQuelle);
    EXPECT_NE(ohneQuelle.fehler().find("(Fehler 2)"), std::string::npos) << ohneQuelle.fehler();

    system_.dateiLoeschen(in("alt.txt"));
    EXPECT_FALSE(gibtEs(in("alt.txt")));
    system_.dateiLoeschen(in("alt.txt"));  // already gone: nothing happens
}

TEST_F(SystemTest, OrdnerAnlegenMitAllenEltern) {
    EXPECT_TRUE(system_.ordnerAnlegen(in("a\\b/c\\Ä d\\")));
    EXPECT_TRUE(system_.pfadPruefen(in("a\\b\\c\\Ä d")).istOrdner);
    EXPECT_TRUE(system_.ordnerAnlegen(in("a\\b")));  // already there
    EXPECT_TRUE(system_.ordnerAnlegen("C:\\"));

    dateiAnlegen(in("datei"));
    EXPECT_FALSE(system_.ordnerAnlegen(in("datei")));
    EXPECT_FALSE(system_.ordnerAnlegen(in("datei\\unter")));
    EXPECT_FALSE(system_.ordnerAnlegen("Q:\\gibt\\es\\nicht"));
    EXPECT_FALSE(system_.ordnerAnlegen(""));
}

TEST_F(SystemTest, OrdnerAnlegenRelativZumAktuellenOrdner) {
    AktuellerOrdner hier(ordner_);
    EXPECT_TRUE(system_.ordnerAnlegen("Quendrel\\Profil"));
    EXPECT_TRUE(system_.pfadPruefen(in("Quendrel\\Profil")).istOrdner);
}

TEST_F(SystemTest, PfadPruefen) {
    dateiAnlegen(in("datei.txt"));
    PfadArt datei = system_.pfadPruefen(in("datei.txt"));
    EXPECT_TRUE(datei.gibtEs);
    EXPECT_FALSE(datei.istOrdner);
    PfadArt ordner = system_.pfadPruefen(ordner_);
    EXPECT_TRUE(ordner.gibtEs);
    EXPECT_TRUE(ordner.istOrdner);
    EXPECT_FALSE(system_.pfadPruefen(in("fehlt")).gibtEs);
    EXPECT_FALSE(system_.pfadPruefen("").gibtEs);
}

TEST_F(SystemTest, GleicheDateiAuchAndersGeschrieben) {
    dateiAnlegen(in("Eins.txt"), "1");
    dateiAnlegen(in("zwei.txt"), "1");
    EXPECT_TRUE(system_.gleicheDatei(in("Eins.txt"), in("eins.TXT")));
    EXPECT_TRUE(system_.gleicheDatei(in("Eins.txt"), ordner_ + "\\.\\x\\..\\Eins.txt"));
    EXPECT_FALSE(system_.gleicheDatei(in("Eins.txt"), in("zwei.txt")));
    EXPECT_FALSE(system_.gleicheDatei(in("fehlt"), in("fehlt")));
}

}  // namespace
}  // namespace quendrel::test
