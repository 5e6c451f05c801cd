// The promises of the system interface, on whichever implementation the test program supplies.
#include "system_vertrag.h"

#include <utility>
#include <vector>

#include "pfad.h"
#include "signatur_vektoren.h"
#include "text.h"

namespace quendrel::test {
namespace {

class SystemVertrag : public ::testing::Test {
protected:
    void SetUp() override { stand_ = pruefstandAnlegen(); }
    void TearDown() override { stand_.reset(); }

    WindowsDienste& system() { return stand_->system(); }
    std::string in(const std::string& name) const { return stand_->ordner() + "\\" + name; }
    void datei(const std::string& name, const Bytes& inhalt = {}) {
        stand_->dateiAnlegen(in(name), inhalt);
    }
    bool gibtEs(const std::string& name) { return system().pfadPruefen(in(name)).gibtEs; }
    std::optional<Bytes> lesen(const std::string& name) {
        auto inhalt = system().dateiLesen(in(name), 1 << 20);
        if (!inhalt) return std::nullopt;
        return *inhalt;
    }

    std::unique_ptr<Pruefstand> stand_;
};

// Everything a piecewise reader hands out until the end or the first failure.
Bytes stueckweiseLesen(LeseDatei& datei, std::size_t stueck) {
    Bytes inhalt, puffer(stueck, '\0');
    for (;;) {
        auto n = datei.lesen(puffer.data(), puffer.size());
        if (!n || *n == 0) return inhalt;
        inhalt.append(puffer.data(), *n);
    }
}

// A failure that says what it failed on.
template <class E>
::testing::AssertionResult nennt(const E& ergebnis, const std::string& was) {
    if (ergebnis) return ::testing::AssertionFailure() << "no failure, " << was << " expected";
    if (ergebnis.fehler().find(was) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << ergebnis.fehler() << "\" names no " << was;
}

// ---- reading ----

TEST_F(SystemVertrag, EndeLesenNimmtDasEnde) {
    const Bytes inhalt("ab\0cd", 5);
    datei("kurz.bin", inhalt);
    struct Fall {
        std::uint64_t hoechstens;
        Bytes erwartet;
    };
    for (const Fall& fall : std::vector<Fall>{
             {4096, inhalt}, {5, inhalt}, {4, inhalt.substr(1)}, {2, "cd"}, {0, ""}}) {
        auto ende = system().endeLesen(in("kurz.bin"), fall.hoechstens);
        ASSERT_TRUE(ende) << ende.fehler();
        EXPECT_EQ(*ende, fall.erwartet) << fall.hoechstens;
    }
    datei("leer.bin");
    EXPECT_EQ(*system().endeLesen(in("leer.bin"), 4096), "");
}

TEST_F(SystemVertrag, DateiLesenBisZurGrenze) {
    datei("vier.bin", Bytes("ab\0d", 4));
    EXPECT_EQ(*system().dateiLesen(in("vier.bin"), 4), Bytes("ab\0d", 4));
    EXPECT_EQ(*system().dateiLesen(in("vier.bin"), 100), Bytes("ab\0d", 4));
    EXPECT_TRUE(nennt(system().dateiLesen(in("vier.bin"), 3), in("vier.bin")));
    datei("leer.bin");
    EXPECT_EQ(*system().dateiLesen(in("leer.bin"), 0), "");
}

// Whichever way it is read, only a file that is there can be, and the failure names the path.
TEST_F(SystemVertrag, LesenOhneDateiScheitertMitDemPfad) {
    ASSERT_TRUE(system().ordnerAnlegen(in("ordner")));
    datei("da.bin", "da");
    for (const std::string& pfad :
         {in("fehlt.bin"), in("fehlt\\d.bin"), in("ordner"), in("da.bin\\")}) {
        EXPECT_TRUE(nennt(system().endeLesen(pfad, 10), pfad));
        EXPECT_TRUE(nennt(system().dateiLesen(pfad, 10), pfad));
        EXPECT_TRUE(nennt(system().dateiZumLesen(pfad), pfad));
    }
}

// ---- writing in pieces ----

TEST_F(SystemVertrag, StueckweiseSchreibenSichernUndLesen) {
    const Bytes binaer("\0\x01\xff\r\n\n\x1a ende", 12);
    datei("d.bin", Bytes(200000, 'z'));
    {
        auto schreiber = system().dateiZumSchreiben(in("d.bin"), Rechte::gewoehnlich);  // truncates
        ASSERT_TRUE(schreiber) << schreiber.fehler();
        ASSERT_TRUE((*schreiber)->schreiben(binaer.substr(0, 5)));
        ASSERT_TRUE((*schreiber)->schreiben(""));
        ASSERT_TRUE((*schreiber)->schreiben(binaer.substr(5)));
        EXPECT_TRUE((*schreiber)->sichern());
    }
    auto leser = system().dateiZumLesen(in("d.bin"));
    ASSERT_TRUE(leser) << leser.fehler();
    EXPECT_EQ((*leser)->groesse(), binaer.size());
    EXPECT_EQ(stueckweiseLesen(**leser, 5), binaer);
    char rest = 0;
    EXPECT_EQ(*(*leser)->lesen(&rest, 1), 0u) << "at the end";

    ASSERT_TRUE(system().dateiZumSchreiben(in("leer.bin"), Rechte::gewoehnlich));
    auto leer = system().dateiZumLesen(in("leer.bin"));
    ASSERT_TRUE(leer) << leer.fehler();
    EXPECT_EQ((*leer)->groesse(), 0u);
    EXPECT_EQ(stueckweiseLesen(**leer, 5), "");
}

// Until the writer is gone nobody else may read, write, move or delete the file.
TEST_F(SystemVertrag, DieGeschriebeneDateiGehoertDemSchreiberAllein) {
    datei("neu.tmp", "neu");
    auto schreiber = system().dateiZumSchreiben(in("d.bin"), Rechte::gewoehnlich);
    ASSERT_TRUE(schreiber) << schreiber.fehler();
    ASSERT_TRUE((*schreiber)->schreiben("halb"));

    EXPECT_FALSE(system().dateiZumSchreiben(in("d.bin"), Rechte::gewoehnlich));
    EXPECT_FALSE(system().dateiZumLesen(in("d.bin")));
    EXPECT_FALSE(system().dateiLesen(in("d.bin"), 100));
    EXPECT_FALSE(system().endeLesen(in("d.bin"), 100));
    EXPECT_FALSE(system().dateiErsetzen(in("d.bin"), in("weg.bin")));
    EXPECT_FALSE(system().dateiErsetzen(in("neu.tmp"), in("d.bin")));
    system().dateiLoeschen(in("d.bin"));
    EXPECT_TRUE(gibtEs("d.bin"));
    EXPECT_FALSE(gibtEs("weg.bin"));
    EXPECT_EQ(lesen("neu.tmp"), "neu");

    schreiber.wert().reset();
    EXPECT_EQ(lesen("d.bin"), "halb");
}

TEST_F(SystemVertrag, SchreibenBrauchtEinenOrdnerUndKeinenOrdnerNamen) {
    EXPECT_TRUE(nennt(system().dateiZumSchreiben(in("fehlt\\d.bin"), Rechte::gewoehnlich),
                      in("fehlt\\d.bin")));
    EXPECT_FALSE(gibtEs("fehlt"));

    ASSERT_TRUE(system().ordnerAnlegen(in("ordner.neu")));
    EXPECT_TRUE(
        nennt(system().dateiZumSchreiben(in("ordner.neu"), Rechte::gewoehnlich), in("ordner.neu")));
    EXPECT_TRUE(system().pfadPruefen(in("ordner.neu")).istOrdner);
}

// The size is the one at the opening; what another program writes meanwhile shows in the
// reading, so that a reader can tell the two apart.
TEST_F(SystemVertrag, StueckweiseLesenBehaeltDieGroesseDerOeffnung) {
    datei("waechst.bin", "abc");
    auto leser = system().dateiZumLesen(in("waechst.bin"));
    ASSERT_TRUE(leser) << leser.fehler();
    datei("waechst.bin", "abcde");
    EXPECT_EQ((*leser)->groesse(), 3u);
    EXPECT_EQ(stueckweiseLesen(**leser, 2), "abcde");
}

// ---- replacing and deleting ----

TEST_F(SystemVertrag, ErsetzenStelltDieQuelleAnDieStelleDesZiels) {
    datei("neu.tmp", "neu");
    datei("alt.txt", "alt");
    ASSERT_TRUE(system().dateiErsetzen(in("neu.tmp"), in("alt.txt")));
    EXPECT_EQ(lesen("alt.txt"), "neu");
    EXPECT_FALSE(gibtEs("neu.tmp"));

    datei("zwei.tmp", "zwei");
    ASSERT_TRUE(system().dateiErsetzen(in("zwei.tmp"), in("Größe 𝄞.txt")));  // no target yet
    EXPECT_EQ(lesen("größe 𝄞.txt"), "zwei");
    EXPECT_EQ(system().elementPruefen(in("größe 𝄞.txt")).name, "Größe 𝄞.txt");
}

TEST_F(SystemVertrag, ErsetzenScheitertUndLaesstBeidesStehen) {
    datei("quelle.tmp", "neu");
    ASSERT_TRUE(system().ordnerAnlegen(in("ordner")));
    datei("ordner\\drin.txt", "drin");

    EXPECT_TRUE(nennt(system().dateiErsetzen(in("fehlt.tmp"), in("alt.txt")), in("alt.txt")));
    EXPECT_FALSE(gibtEs("alt.txt"));

    for (const std::string& ziel : {in("fehlt\\alt.txt"), in("ordner")}) {
        EXPECT_TRUE(nennt(system().dateiErsetzen(in("quelle.tmp"), ziel), ziel));
        EXPECT_EQ(lesen("quelle.tmp"), "neu") << ziel;
    }
    EXPECT_FALSE(gibtEs("fehlt"));
    EXPECT_TRUE(system().pfadPruefen(in("ordner")).istOrdner);
    EXPECT_EQ(lesen("ordner\\drin.txt"), "drin");
}

TEST_F(SystemVertrag, LoeschenNimmtNurDateien) {
    datei("weg.txt", "x");
    system().dateiLoeschen(in("WEG.txt"));
    EXPECT_FALSE(gibtEs("weg.txt"));
    system().dateiLoeschen(in("weg.txt"));  // already gone: nothing happens
    system().dateiLoeschen(in("fehlt\\weg.txt"));
    datei("bleibt.txt", "x");
    system().dateiLoeschen(in("bleibt.txt\\"));
    EXPECT_TRUE(gibtEs("bleibt.txt"));

    ASSERT_TRUE(system().ordnerAnlegen(in("ordner")));
    system().dateiLoeschen(in("ordner"));
    EXPECT_TRUE(system().pfadPruefen(in("ordner")).istOrdner);
}

// ---- folders and paths ----

TEST_F(SystemVertrag, OrdnerAnlegenMitAllenEltern) {
    EXPECT_TRUE(system().ordnerAnlegen(in("a\\b/c\\Ä d 𝄞\\")));
    EXPECT_TRUE(system().pfadPruefen(in("A\\B\\c\\ä d 𝄞")).istOrdner);
    EXPECT_EQ(system().elementPruefen(in("a\\b\\c\\ä d 𝄞")).name, "Ä d 𝄞");
    EXPECT_TRUE(system().ordnerAnlegen(in("a\\b")));  // already there
    EXPECT_TRUE(system().ordnerAnlegen(stand_->ordner()));
    EXPECT_TRUE(system().ordnerAnlegen("C:\\"));
}

TEST_F(SystemVertrag, OrdnerAnlegenScheitertAnDateien) {
    datei("datei", "x");
    EXPECT_FALSE(system().ordnerAnlegen(in("datei")));
    EXPECT_FALSE(system().ordnerAnlegen(in("datei\\unter")));
    EXPECT_FALSE(system().ordnerAnlegen(in("datei\\unter\\tiefer")));
    EXPECT_FALSE(system().ordnerAnlegen(""));
    EXPECT_EQ(lesen("datei"), "x");
    EXPECT_FALSE(system().pfadPruefen(in("datei\\unter")).gibtEs);
}

// A relative path names what it names from the current folder, one that begins with a separator
// from the root of its volume.
TEST_F(SystemVertrag, RelativePfadeGeltenVomAktuellenOrdner) {
    stand_->aktuellerOrdnerSetzen(stand_->ordner());
    datei("hier.txt", "hier");
    EXPECT_TRUE(system().ordnerAnlegen("Quendrel\\Profil"));
    EXPECT_TRUE(system().pfadPruefen(in("Quendrel\\Profil")).istOrdner);
    EXPECT_EQ(*system().dateiLesen("hier.txt", 100), "hier");
    EXPECT_EQ(*system().endeLesen(".\\hier.txt", 2), "er");
    EXPECT_TRUE(system().gleicheDatei("Quendrel\\..\\hier.txt", in("hier.txt")));
    const std::string ohneLaufwerk = stand_->ordner().substr(2);
    EXPECT_TRUE(system().gleicheDatei(ohneLaufwerk + "\\hier.txt", in("hier.txt")));
    ASSERT_TRUE(system().dateiErsetzen("hier.txt", "Quendrel\\da.txt"));
    EXPECT_EQ(lesen("Quendrel\\da.txt"), "hier");
    auto schreiber = system().dateiZumSchreiben("neu.txt", Rechte::gewoehnlich);
    ASSERT_TRUE(schreiber) << schreiber.fehler();
    EXPECT_TRUE((*schreiber)->schreiben("neu"));
    schreiber.wert().reset();
    EXPECT_EQ(lesen("neu.txt"), "neu");
}

TEST_F(SystemVertrag, PfadPruefen) {
    datei("datei.txt");
    ASSERT_TRUE(system().ordnerAnlegen(in("ordner")));
    struct Fall {
        std::string pfad;
        bool gibtEs, istOrdner;
    };
    for (const Fall& fall : std::vector<Fall>{
             {in("datei.txt"), true, false},
             {in("DATEI.TXT"), true, false},
             {in("ordner"), true, true},
             {in("ordner\\"), true, true},
             {stand_->ordner(), true, true},
             {"C:\\", true, true},
             {in("fehlt"), false, false},
             {in("fehlt\\datei.txt"), false, false},
             {in("datei.txt\\"), false, false},  // a separator at the end names a folder
             {in("ordner\\..\\datei.txt"), true, false},
             {"", false, false},
         }) {
        const PfadArt art = system().pfadPruefen(fall.pfad);
        EXPECT_EQ(art.gibtEs, fall.gibtEs) << fall.pfad;
        EXPECT_EQ(art.istOrdner, fall.istOrdner) << fall.pfad;
    }
}

TEST_F(SystemVertrag, ElementHatDenGespeichertenNamen) {
    datei("Gross.TXT");
    datei("Übergröße 𝄞.txt");
    ASSERT_TRUE(system().ordnerAnlegen(in("Ein Ordner")));
    struct Fall {
        std::string pfad, name;
    };
    for (const Fall& fall : std::vector<Fall>{
             {in("gROSS.txt"), "Gross.TXT"},
             {in("übergröße 𝄞.TXT"), "Übergröße 𝄞.txt"},
             {in("ein ordner"), "Ein Ordner"},
         }) {
        const ElementInfo info = system().elementPruefen(fall.pfad);
        EXPECT_EQ(info.art, ElementArt::eintrag) << fall.pfad;
        EXPECT_EQ(info.name, fall.name) << fall.pfad;
    }
    EXPECT_EQ(system().elementPruefen("C:\\").art, ElementArt::eintrag);
}

TEST_F(SystemVertrag, ElementFehltOhneEintragOderMitSuchmuster) {
    datei("da.txt");
    for (const std::string& pfad : {in("fehlt.txt"), in("fehlt\\da.txt"), in("da.txt\\"), in("*"),
                                    in("d?.txt"), in(std::string("da.txt\0x", 8)), std::string()}) {
        EXPECT_EQ(system().elementPruefen(pfad).art, ElementArt::fehlt) << pfad;
    }
}

TEST_F(SystemVertrag, GleicheDateiAuchAndersGeschrieben) {
    datei("Eins.txt", "1");
    datei("zwei.txt", "1");
    ASSERT_TRUE(system().ordnerAnlegen(in("x")));
    EXPECT_TRUE(system().gleicheDatei(in("Eins.txt"), in("eins.TXT")));
    EXPECT_TRUE(system().gleicheDatei(in("Eins.txt"), stand_->ordner() + "\\.\\x\\..\\Eins.txt"));
    EXPECT_TRUE(system().gleicheDatei(in("Eins.txt"), stand_->ordner() + "/Eins.txt"));
    EXPECT_TRUE(system().gleicheDatei(in("x"), in("X\\")));
    EXPECT_FALSE(system().gleicheDatei(in("Eins.txt"), in("zwei.txt")));
    EXPECT_FALSE(system().gleicheDatei(in("fehlt"), in("fehlt")));
}

// ---- the environment ----

TEST_F(SystemVertrag, UmgebungUnterscheidetFehlendVonLeer) {
    const std::string lang = std::string(5000, 'a') + "ü€𝄞";
    stand_->umgebungSetzen("QUENDREL_TEST_EMPTY", "");
    stand_->umgebungSetzen("QUENDREL_TEST_UNSET", std::nullopt);
    stand_->umgebungSetzen("QUENDREL_TEST_LONG", lang);
    EXPECT_EQ(system().umgebungsVariable("QUENDREL_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(system().umgebungsVariable("QUENDREL_TEST_UNSET"), std::nullopt);
    EXPECT_EQ(system().umgebungsVariable("quendrel_test_long"), lang);
    EXPECT_EQ(system().umgebungsVariable(""), std::nullopt);
    EXPECT_EQ(system().umgebungsVariable(std::string("QUENDREL_TEST_LONG\0x", 20)), std::nullopt);
}

// ---- shell links ----

// A case's program and icon, and its two shell folders: a Desktop whose name no ANSI code page
// holds, and a Programs folder.
class SystemVertragLinks : public SystemVertrag {
protected:
    void SetUp() override {
        SystemVertrag::SetUp();
        ASSERT_TRUE(system().ordnerAnlegen(in("app")));
        datei("app\\Quendrel.exe", "MZ");
        datei("app\\icon.ico", "ico");
        ASSERT_TRUE(system().ordnerAnlegen(desktop()));
        ASSERT_TRUE(system().ordnerAnlegen(programme()));
        stand_->shellOrdnerSetzen(ShellOrdner::desktop, desktop());
        stand_->shellOrdnerSetzen(ShellOrdner::programme, programme());
    }
    std::string desktop() const { return in("Schreibtisch Łukasz 日本 🎧"); }
    std::string programme() const { return in("Start\\Programs"); }

    // Non-ASCII only where the link keeps Unicode: Wine stores the target's own path in the ANSI
    // code page alone.
    Verknuepfung link(ShellOrdner ordner, const std::string& beschreibung = "Quendrel") const {
        return {.ordner = ordner,
                .name = "Quendrel.lnk",
                .ziel = in("app\\Quendrel.exe"),
                .symbol = in("app\\icon.ico"),
                .arbeitsordner = in("app"),
                .beschreibung = beschreibung};
    }
    static GelesenerLink erwartet(const Verknuepfung& link) {
        return {link.ziel, link.symbol, 0, link.arbeitsordner, link.beschreibung};
    }
};

TEST_F(SystemVertragLinks, NeuerLinkInJedemShellOrdner) {
    for (const auto& [ordner, pfad] : {std::pair{ShellOrdner::desktop, desktop()},
                                       std::pair{ShellOrdner::programme, programme()}}) {
        const auto gemacht = system().verknuepfungAnlegen(link(ordner));
        ASSERT_TRUE(gemacht) << gemacht.fehler();
        EXPECT_EQ(*gemacht, Verknuepft::neu) << pfad;
        EXPECT_EQ(stand_->linkLesen(pfad + "\\Quendrel.lnk"), erwartet(link(ordner))) << pfad;
    }
}

TEST_F(SystemVertragLinks, VorhandenerLinkWirdErsetzt) {
    ASSERT_TRUE(system().verknuepfungAnlegen(link(ShellOrdner::desktop, "alt")));
    const Verknuepfung neu = link(ShellOrdner::desktop, "Quendrel ’$`' ü");
    const auto gemacht = system().verknuepfungAnlegen(neu);
    ASSERT_TRUE(gemacht) << gemacht.fehler();
    EXPECT_EQ(*gemacht, Verknuepft::ersetzt);
    EXPECT_EQ(stand_->linkLesen(desktop() + "\\Quendrel.lnk"), erwartet(neu));

    // Any file of that name is replaced, not only a link.
    datei("Start\\Programs\\Quendrel.lnk", "kein Link");
    EXPECT_EQ(*system().verknuepfungAnlegen(link(ShellOrdner::programme)), Verknuepft::ersetzt);
    EXPECT_EQ(stand_->linkLesen(programme() + "\\Quendrel.lnk"),
              erwartet(link(ShellOrdner::programme)));
}

TEST_F(SystemVertragLinks, EinOrdnerAnDerStelleDesLinksBleibt) {
    const std::string pfad = desktop() + "\\Quendrel.lnk";
    ASSERT_TRUE(system().ordnerAnlegen(pfad));
    EXPECT_TRUE(nennt(system().verknuepfungAnlegen(link(ShellOrdner::desktop)), pfad));
    EXPECT_TRUE(system().pfadPruefen(pfad).istOrdner);
    // The other folder is not held up by it.
    EXPECT_EQ(*system().verknuepfungAnlegen(link(ShellOrdner::programme)), Verknuepft::neu);
}

TEST_F(SystemVertragLinks, FehlenderShellOrdnerWirdNichtAngelegt) {
    datei("eine Datei", "x");
    for (const std::string& fehlt : {in("fehlt\\Desktop"), in("eine Datei")}) {
        stand_->shellOrdnerSetzen(ShellOrdner::desktop, fehlt);
        const auto gemacht = system().verknuepfungAnlegen(link(ShellOrdner::desktop));
        ASSERT_TRUE(gemacht) << gemacht.fehler();
        EXPECT_EQ(*gemacht, Verknuepft::ohneOrdner) << fehlt;
    }
    EXPECT_FALSE(gibtEs("fehlt"));
    EXPECT_EQ(lesen("eine Datei"), "x");
}

// The app window's id goes onto an existing link through the link's own property store. Wine
// keeps no property store (its store is a stub): that the id is there is checked over the fake,
// that the link loads and saves through that path, with its fields kept, on both.
TEST_F(SystemVertragLinks, AppKennungAmVorhandenenLink) {
    const auto ort = system().shellOrdnerPfad(ShellOrdner::desktop);
    ASSERT_TRUE(ort);
    EXPECT_TRUE(text::gleichOhneGross(*ort, desktop())) << *ort;
    ASSERT_TRUE(system().verknuepfungAnlegen(link(ShellOrdner::desktop)));
    const std::string pfad = desktop() + "\\Quendrel.lnk";
    const auto ziel = system().linkZiel(pfad);
    ASSERT_TRUE(ziel) << ziel.fehler();
    EXPECT_TRUE(text::gleichOhneGross(*ziel, in("app\\Quendrel.exe"))) << *ziel;
    for (const std::string kennung : {"Chrome.chat.exampe.org_/app.Profil.Default", ""}) {
        const auto gesetzt = system().appKennungSetzen(pfad, kennung);
        ASSERT_TRUE(gesetzt) << gesetzt.fehler();
        EXPECT_EQ(stand_->linkLesen(pfad), erwartet(link(ShellOrdner::desktop))) << kennung;
    }

    // Where no link is, neither call works, and nothing is made there.
    const std::string fehlt = programme() + "\\Quendrel.lnk";
    EXPECT_TRUE(nennt(system().linkZiel(fehlt), fehlt));
    EXPECT_TRUE(nennt(system().appKennungSetzen(fehlt, "X"), fehlt));
    EXPECT_FALSE(system().pfadPruefen(fehlt).gibtEs);
    datei("Start\\Programs\\Quendrel.lnk", "kein Link");
    EXPECT_TRUE(nennt(system().appKennungSetzen(fehlt, "X"), fehlt));
    EXPECT_EQ(lesen("Start\\Programs\\Quendrel.lnk"), "kein Link");

    stand_->shellOrdnerSetzen(ShellOrdner::desktop, in("fehlt\\Desktop"));
    EXPECT_EQ(system().shellOrdnerPfad(ShellOrdner::desktop), std::nullopt);
}

// ---- starting ----

TEST_F(SystemVertrag, StartOhneProgrammScheitertUndNenntEs) {
    ASSERT_TRUE(system().ordnerAnlegen(in("ordner.exe")));
    for (const std::string& programm :
         {in("fehlt.exe"), in("fehlt"), in("fehlt\\p.exe"), in("ordner.exe")}) {
        for (const Warten warten : {Warten::nicht, Warten::bisEnde, Warten::mitAusgabe}) {
            const Start start{.programm = programm, .warten = warten};
            EXPECT_TRUE(nennt(system().starten(start), programm));
        }
    }
}

// ---- a file of the run's own ----

TEST_F(SystemVertrag, TempOrdnerIstEinOrdner) {
    const std::string ordner = system().tempOrdner();
    ASSERT_FALSE(ordner.empty());
    EXPECT_TRUE(pfad::istAbsolut(ordner)) << ordner;
    const PfadArt art = system().pfadPruefen(ordner);
    EXPECT_TRUE(art.gibtEs && art.istOrdner) << ordner;
}

// Made only where nothing is: what another program placed there stays as it was.
TEST_F(SystemVertrag, NeuAnlegenNurWoNichtsIst) {
    ASSERT_TRUE(system().dateiNeuAnlegen(in("neu.reg")));
    EXPECT_EQ(lesen("neu.reg"), Bytes{});

    datei("alt.reg", "von anderen");
    ASSERT_TRUE(system().ordnerAnlegen(in("ordner.reg")));
    for (const char* name : {"neu.reg", "alt.reg", "ordner.reg", "fehlt\\x.reg"})
        EXPECT_TRUE(nennt(system().dateiNeuAnlegen(in(name)), in(name)));
    EXPECT_EQ(lesen("alt.reg"), Bytes("von anderen"));
    EXPECT_TRUE(system().pfadPruefen(in("ordner.reg")).istOrdner);
    EXPECT_FALSE(gibtEs("fehlt"));

    // Closed again at once: it can be deleted right away.
    system().dateiLoeschen(in("neu.reg"));
    EXPECT_FALSE(gibtEs("neu.reg"));
}

// ---- the service's signature ----

// The same verdict as OpenSSL's on every vector: a good signature and its high-s twin verify; a
// changed bit, another key, a key that is no point, r or s zero or not below the group's order do
// not.
TEST_F(SystemVertrag, SignaturPruefenWieOpenSsl) {
    for (const SignaturVektor& v : signaturVektoren()) {
        EXPECT_EQ(system().signaturPruefen(v.schluessel, v.nachricht, v.signatur), v.gilt)
            << v.fall;
    }
}

}  // namespace
}  // namespace quendrel::test
