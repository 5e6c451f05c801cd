// What only the Win32 layer shows on the real file system: its own file, short names, Unix links,
// the current folder, large files, error numbers, running programs, drives. What every system
// layer promises is in the contract cases (tests/contract).
#include <gtest/gtest.h>

#include "pfad.h"
#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

using SystemTest = MitOrdner;

TEST_F(SystemTest, EigenerPfadIstDieLaufendeDatei) {
    const std::string eigener = system_.eigenerPfad();
    EXPECT_TRUE(text::gleichOhneGross(pfad::letzterTeil(eigener), "quendrel-windows-tests.exe"))
        << eigener;
    EXPECT_EQ(eigener.substr(1, 2), ":\\") << eigener;
    PfadArt art = system_.pfadPruefen(eigener);
    EXPECT_TRUE(art.gibtEs && !art.istOrdner) << eigener;
}

TEST_F(SystemTest, ElementAusKurzemNamenHatDenLangenNamen) {
    dateiAnlegen(in("Ein langer Dateiname.txt"));
    std::wstring kurz(32768, L'\0');
    kurz.resize(GetShortPathNameW(w(in("Ein langer Dateiname.txt")).c_str(), kurz.data(),
                                  static_cast<DWORD>(kurz.size())));
    const std::string kurzName(pfad::letzterTeil(win::schmal(kurz)));
    if (kurz.empty() || kurzName == "Ein langer Dateiname.txt") GTEST_SKIP() << "no short names";

    ElementInfo info = system_.elementPruefen(win::schmal(kurz));
    EXPECT_EQ(info.art, ElementArt::eintrag) << kurzName;
    EXPECT_EQ(info.name, "Ein langer Dateiname.txt");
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

// What a case sets is gone after it, also a variable that was not defined before.
TEST_F(SystemTest, UmgebungsWertStelltDieUmgebungWiederHer) {
    {
        UmgebungsWert leer("QUENDREL_TEST_EMPTY", "");
        UmgebungsWert lang("QUENDREL_TEST_LONG", std::string(5000, 'a') + "ü€𝄞");
    }
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_TEST_EMPTY"), std::nullopt);
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_TEST_LONG"), std::nullopt);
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

template <class E>
std::string fehlerVon(const E& ergebnis) {
    return ergebnis ? std::string() : ergebnis.fehler();
}

// Beyond the path every failure names, the layer's failures carry the system's error number.
TEST_F(SystemTest, FehlerTragenDieNummerDesSystems) {
    const std::pair<std::string, const char*> faelle[] = {
        {fehlerVon(system_.endeLesen(in("fehlt.bin"), 4096)), "(Fehler 2)"},
        {fehlerVon(system_.dateiLesen(in("fehlt.bin"), 4096)), "(Fehler 2)"},
        {fehlerVon(system_.dateiZumLesen(in("fehlt.bin"))), "(Fehler 2)"},
        {fehlerVon(system_.dateiZumSchreiben(in("fehlt\\d.bin"), Rechte::gewoehnlich)),
         "(Fehler 3)"},
        {fehlerVon(system_.dateiErsetzen(in("fehlt.tmp"), in("alt.txt"))), "(Fehler 2)"},
    };
    for (const auto& [fehler, nummer] : faelle)
        EXPECT_NE(fehler.find(nummer), std::string::npos) << fehler << " without " << nummer;
}

TEST_F(SystemTest, GeschriebeneDateiIstNichtSchreibgeschuetzt) {
    ASSERT_TRUE(system_.dateiZumSchreiben(in("d.bin"), Rechte::gewoehnlich));
    const DWORD attribute = GetFileAttributesW(w(in("d.bin")).c_str());
    ASSERT_NE(attribute, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attribute & FILE_ATTRIBUTE_READONLY);
}

TEST_F(SystemTest, OrdnerAnlegenAufFehlendemLaufwerk) {
    EXPECT_FALSE(system_.ordnerAnlegen("Q:\\gibt\\es\\nicht"));
}

TEST_F(SystemTest, ProzessKennungIstDieEigene) {
    EXPECT_EQ(system_.prozessKennung(), GetCurrentProcessId());
}

TEST_F(SystemTest, SchreibenScheitertAnEinemLaufendenProgramm) {
    ASSERT_TRUE(CopyFileW(w(kindPfad()).c_str(), w(in("laeuft.exe")).c_str(), FALSE));
    ASSERT_TRUE(system_.starten({.programm = in("laeuft.exe"),
                                 .argumente = {"warte", "3000", in("fertig")},
                                 .warten = Warten::nicht}));
    Sleep(300);  // until the image is mapped
    EXPECT_FALSE(system_.dateiZumSchreiben(in("laeuft.exe"), Rechte::gewoehnlich));
    dateiAnlegen(in("neu.tmp"), "neu");
    EXPECT_FALSE(system_.dateiErsetzen(in("neu.tmp"), in("laeuft.exe")));
    for (int i = 0; i < 200 && !gibtEs(in("fertig")); ++i) Sleep(50);
    Sleep(200);  // until it has gone and the folder can be removed
}

}  // namespace
}  // namespace quendrel::test
