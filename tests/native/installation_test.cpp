// Self-installation over the fake system: where it counts as installed, what it writes and in
// which order, what a failure leaves behind, and the shortcuts it asks the system for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "bytes.h"
#include "fake_system.h"
#include "installation.h"
#include "symbol_daten.h"
#include "text.h"
#include "texte.h"
#include "windows_stufen.h"
#include "ziel.h"

namespace quendrel {
namespace {

using test::FakeSystem;

constexpr const char* kLokal = "C:\\Users\\ana\\AppData\\Local";
constexpr const char* kOrdner = "C:\\Users\\ana\\AppData\\Local\\Quendrel";
constexpr const char* kKopie = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe";
constexpr const char* kSymbol = "C:\\Users\\ana\\AppData\\Local\\Quendrel\\icon.ico";
constexpr const char* kGeladen = "C:\\Users\\ana\\Downloads\\Quendrel.exe";
// Where the fake's shell folders put the shortcuts.
constexpr const char* kDesktopLink = "C:\\Users\\ana\\Desktop\\Quendrel.lnk";
constexpr const char* kProgrammeLink =
    "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Quendrel.lnk";

// Binary bytes with a zero inside and a tail block at the end: the copy must keep them all.
const Bytes kEigeneBytes =
    std::string("MZ\x90\0\x03\0\xff\xfe", 8) + "#QAVR-ZIEL#{\"url\":\"https://q\"}#QAVR-ENDE#\n";

struct Aufbau {
    FakeSystem system;
    explicit Aufbau(const std::string& lokal = kLokal, const std::string& eigen = kGeladen) {
        system.setzeUmgebung("LOCALAPPDATA", lokal);
        system.datei(eigen, kEigeneBytes);
        system.shellOrdnerAnlegen();
    }
};

// Most cases install a download that carries its address in its tail block: the copy takes it
// along, and nothing else is written for it.
void installieren(FakeSystem& system, const std::string& eigen) {
    quendrel::installieren(system, eigen, {{"https://q", ""}, Herkunft::endBlock});
}

std::size_t stelle(const std::vector<std::string>& protokoll, const std::string& zeile) {
    return static_cast<std::size_t>(std::find(protokoll.begin(), protokoll.end(), zeile) -
                                    protokoll.begin());
}

// --- the built-in icon ---------------------------------------------------------------------

TEST(Symbol, SiebenPngBilderMitAlphaInDenVerlangtenGroessen) {
    const std::string_view ico = eingebautesSymbol();
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(leLesen(ico, 0, 2), 0u) << "reserved";
    EXPECT_EQ(leLesen(ico, 2, 2), 1u) << "type: icon";
    const std::uint32_t anzahl = leLesen(ico, 4, 2);
    ASSERT_EQ(anzahl, 7u);
    ASSERT_GE(ico.size(), 6u + 16u * anzahl);

    std::set<std::uint32_t> groessen;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bereiche;
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        const std::size_t e = 6 + 16 * i;
        const std::uint32_t breite = leLesen(ico, e, 1) ? leLesen(ico, e, 1) : 256;
        const std::uint32_t hoehe = leLesen(ico, e + 1, 1) ? leLesen(ico, e + 1, 1) : 256;
        EXPECT_EQ(leLesen(ico, e + 2, 1), 0u) << "no palette";
        EXPECT_EQ(leLesen(ico, e + 4, 2), 1u) << "planes";
        EXPECT_EQ(leLesen(ico, e + 6, 2), 32u) << "bits per pixel";
        const std::uint32_t laenge = leLesen(ico, e + 8, 4), anfang = leLesen(ico, e + 12, 4);
        ASSERT_GE(laenge, 33u);
        ASSERT_LE(std::uint64_t{anfang} + laenge, ico.size());
        bereiche.emplace_back(anfang, laenge);

        const std::string_view png = ico.substr(anfang, laenge);
        ASSERT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8)) << "entry " << i;
        ASSERT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(beLesen(png, 16, 4), breite);
        EXPECT_EQ(beLesen(png, 20, 4), hoehe);
        EXPECT_EQ(static_cast<unsigned char>(png[24]), 8u) << "bits per channel";
        EXPECT_EQ(static_cast<unsigned char>(png[25]), 6u) << "colour type: RGBA";
        EXPECT_EQ(breite, hoehe);
        groessen.insert(breite);
    }
    EXPECT_EQ(groessen, (std::set<std::uint32_t>{16, 24, 32, 48, 64, 128, 256}));
    std::sort(bereiche.begin(), bereiche.end());
    EXPECT_GE(bereiche.front().first, 6u + 16u * anzahl) << "images after the directory";
    for (std::size_t i = 1; i < bereiche.size(); ++i) {
        EXPECT_LE(bereiche[i - 1].first + bereiche[i - 1].second, bereiche[i].first) << "overlap";
    }
}

// --- where it counts as installed ----------------------------------------------------------

TEST(Installation, AmInstalliertenOrtGeschiehtNichts) {
    struct Fall {
        const char* lokal;
        const char* eigen;
    };
    const Fall faelle[] = {
        {kLokal, kKopie},
        {kLokal, "c:\\users\\ANA\\appdata\\LOCAL\\quendrel\\QUENDREL.EXE"},
        {kLokal, "C:/Users/ana/AppData/Local/Quendrel/Quendrel.exe"},
        {kLokal, "C:\\Users\\\\ana\\AppData/\\Local\\Quendrel\\\\Quendrel.exe"},
        {kLokal, "C:\\Users\\ana\\.\\AppData\\Local\\Quendrel\\.\\Quendrel.exe"},
        {kLokal, "C:\\Users\\ana\\Downloads\\..\\AppData\\Local\\x\\..\\Quendrel\\Quendrel.exe"},
        {"C:/Users/ana/AppData/Local/", kKopie},
        {"C:\\Users\\ana\\AppData\\Local\\.\\", kKopie},
        {"C:\\Users\\Ärger\\AppData\\Local",
         "C:\\Users\\äRGER\\AppData\\Local\\Quendrel\\Quendrel.exe"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::string(fall.lokal) + " | " + fall.eigen);
        Aufbau a(fall.lokal, fall.eigen);
        installieren(a.system, fall.eigen);
        EXPECT_TRUE(a.system.protokoll.empty()) << a.system.protokoll.front();
    }
}

TEST(Installation, AnderswoWirdInstalliert) {
    for (const char* eigen : {kGeladen, "C:\\Users\\ana\\AppData\\Local\\Quendrel2\\Quendrel.exe",
                              "D:\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe",
                              "C:\\Users\\ana\\AppData\\Local\\Quendrel.exe",
                              "C:\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe.neu",
                              "\\\\server\\Users\\ana\\AppData\\Local\\Quendrel\\Quendrel.exe"}) {
        SCOPED_TRACE(eigen);
        Aufbau a(kLokal, eigen);
        installieren(a.system, eigen);
        EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
        EXPECT_EQ(a.system.nur("meldung").size(), 1u);
    }
}

TEST(Installation, OhneLocalAppDataGeschiehtNichts) {
    for (const bool definiert : {false, true}) {
        Aufbau a;
        if (definiert) a.system.setzeUmgebung("LOCALAPPDATA", "");
        else a.system.loescheUmgebung("LOCALAPPDATA");
        installieren(a.system, kGeladen);
        EXPECT_TRUE(a.system.protokoll.empty()) << a.system.protokoll.front();
        EXPECT_TRUE(a.system.meldungen.empty());
    }
}

// --- what it does ------------------------------------------------------------------------

// The temporary files beside the copy and the icon, named for this run's process.
const std::string kKopieNeu = std::string(kKopie) + ".4242.neu";
const std::string kSymbolNeu = std::string(kSymbol) + ".4242.neu";
const std::vector<std::string> kNurKopieUndSymbol = {"Quendrel.exe", "icon.ico"};

TEST(Installation, KopieSymbolVerknuepfungenMeldungInDieserFolge) {
    Aufbau a;
    a.system.datei(kKopie, "alte Kopie");
    a.system.datei(kSymbol, "altes Symbol");

    installieren(a.system, kGeladen);

    EXPECT_EQ(a.system.protokoll, (std::vector<std::string>{
                                      std::string("ordner ") + kOrdner,
                                      std::string("oeffnen ") + kGeladen,
                                      "anlegen " + kKopieNeu,
                                      "sichern " + kKopieNeu,
                                      "ersetzen " + kKopieNeu + " -> " + kKopie,
                                      "anlegen " + kSymbolNeu,
                                      "sichern " + kSymbolNeu,
                                      "ersetzen " + kSymbolNeu + " -> " + kSymbol,
                                      "verknuepfung desktop Quendrel.lnk",
                                      "verknuepfung programme Quendrel.lnk",
                                      std::string("meldung ") + kEingerichtet,
                                  }));
    EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
    EXPECT_EQ(a.system.inhalt(kSymbol), Bytes(eingebautesSymbol()));
    EXPECT_FALSE(a.system.finden(kKopie)->ungesichert) << "flushed before the move";
    EXPECT_FALSE(a.system.finden(kSymbol)->ungesichert) << "flushed before the move";
    EXPECT_EQ(a.system.unter(kOrdner), kNurKopieUndSymbol);

    EXPECT_TRUE(a.system.starts.empty()) << "no program is run for the shortcuts";

    ASSERT_EQ(a.system.meldungen.size(), 1u);
    EXPECT_EQ(
        a.system.meldungen[0].text,
        "Quendrel wurde eingerichtet.\n\nAb jetzt startest du die App über das Symbol auf dem "
        "Desktop oder im Startmenü. Die heruntergeladene Datei kannst du löschen.");
    EXPECT_EQ(a.system.meldungen[0].titel, "Quendrel");
    EXPECT_EQ(a.system.meldungen[0].stil, 0x40u);
}

// The copy goes piece by piece through one opening of the own file, never a whole-file read,
// whatever pieces the system hands out and however many it takes.
TEST(Installation, KopieStueckweiseAusEinerOeffnung) {
    struct Fall {
        std::size_t groesse;
        std::size_t stueck;
    };
    for (const Fall fall : {Fall{0, 5}, Fall{55, 1}, Fall{55, 7}, Fall{(3u << 20) + 5, 100000},
                            Fall{(2u << 20) + 1, static_cast<std::size_t>(-1)}}) {
        SCOPED_TRACE(std::to_string(fall.groesse) + " in pieces of " + std::to_string(fall.stueck));
        Bytes eigen(fall.groesse, '\0');
        for (std::size_t i = 0; i < eigen.size(); ++i)
            eigen[i] = static_cast<char>(i * 131 + i / 977);
        Aufbau a;
        a.system.datei(kGeladen, eigen);
        a.system.leseStueck = fall.stueck;

        installieren(a.system, kGeladen);

        EXPECT_TRUE(a.system.inhalt(kKopie) == eigen);
        EXPECT_EQ(a.system.nur("oeffnen"),
                  std::vector<std::string>{std::string("oeffnen ") + kGeladen});
        EXPECT_TRUE(a.system.nur("lesen").empty());
        EXPECT_EQ(a.system.meldungen.size(), 1u);
    }
}

// Another run's temporary file, or a file or folder under the name an older launcher used, is
// no obstacle and stays as it is; only a file of this run's own name is overwritten.
TEST(Installation, FremdeNeuDateienStoerenNicht) {
    struct Fall {
        const char* name;
        std::string pfad;
        bool ordner;
        bool bleibt;
    };
    const Fall faelle[] = {
        {"old name, a file", std::string(kKopie) + ".neu", false, true},
        {"old name, a folder", std::string(kKopie) + ".neu", true, true},
        {"another run installing", std::string(kKopie) + ".777.neu", false, true},
        {"another run's folder", std::string(kKopie) + ".777.neu", true, true},
        {"this run's name, left by a dead run", kKopieNeu, false, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        if (fall.ordner) a.system.ordner(fall.pfad);
        else a.system.datei(fall.pfad, "Rest");

        installieren(a.system, kGeladen);

        EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
        EXPECT_EQ(a.system.meldungen.size(), 1u);
        EXPECT_FALSE(a.system.finden(kKopieNeu));
        if (fall.bleibt) {
            ASSERT_TRUE(a.system.finden(fall.pfad));
            EXPECT_EQ(a.system.finden(fall.pfad)->art,
                      fall.ordner ? FakeSystem::Art::ordner : FakeSystem::Art::datei);
            if (!fall.ordner) {
                EXPECT_EQ(a.system.inhalt(fall.pfad), "Rest");
            }
        }
    }
}

TEST(Installation, FehlschlaegeLassenDieAlteKopieUndKeineNeuDatei) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeSystem&);
        std::string letzte;  // the protocol's last line
    };
    const std::string weg = "loeschen " + kKopieNeu;
    const Fall faelle[] = {
        {"own file unreadable", [](FakeSystem& s) { s.unlesbar.insert(kGeladen); },
         std::string("oeffnen ") + kGeladen},
        {"a read fails", [](FakeSystem& s) { s.leseFehler.insert(kGeladen); }, weg},
        {"cut short while copied",
         [](FakeSystem& s) {
             s.leseStueck = 8;
             s.beimLesen = [&s](const std::string& pfad, std::uint64_t gelesen) {
                 if (gelesen == 16) s.datei(pfad, kEigeneBytes.substr(0, 16));
             };
         },
         weg},
        {"cut below what was read",
         [](FakeSystem& s) {
             s.leseStueck = 8;
             s.beimLesen = [&s](const std::string& pfad, std::uint64_t gelesen) {
                 if (gelesen == 16) s.datei(pfad, kEigeneBytes.substr(0, 4));
             };
         },
         weg},
        {"extended while copied",
         [](FakeSystem& s) {
             s.leseStueck = 8;
             s.beimLesen = [&s](const std::string& pfad, std::uint64_t gelesen) {
                 if (gelesen == 16) s.datei(pfad, kEigeneBytes + "mehr");
             };
         },
         weg},
        {"a writer that never stops",
         [](FakeSystem& s) {
             s.leseStueck = 8;
             s.beimLesen = [&s](const std::string& pfad, std::uint64_t) {
                 s.datei(pfad, *s.inhalt(pfad) + "mehr");
             };
         },
         weg},
        {"temporary copy not creatable", [](FakeSystem& s) { s.schreibFehler.insert(kKopieNeu); },
         weg},
        {"disk full", [](FakeSystem& s) { s.platzFehler.insert(kKopieNeu); }, weg},
        {"flush fails", [](FakeSystem& s) { s.sichernFehler.insert(kKopieNeu); }, weg},
        {"installed copy running", [](FakeSystem& s) { s.ersetzenFehler.insert(kKopie); }, weg},
        {"out of memory while copying",
         [](FakeSystem& s) { s.speicherMangelBei = "sichern " + kKopieNeu; }, weg},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        a.system.datei(kKopie, "alte Kopie");
        a.system.datei(kSymbol, "altes Symbol");
        fall.stoeren(a.system);

        installieren(a.system, kGeladen);

        const auto& p = a.system.protokoll;
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back(), fall.letzte);
        EXPECT_LT(stelle(p, std::string("ordner ") + kOrdner),
                  stelle(p, std::string("oeffnen ") + kGeladen))
            << "the folder comes before the read";
        EXPECT_EQ(a.system.inhalt(kKopie), "alte Kopie");
        EXPECT_EQ(a.system.inhalt(kSymbol), "altes Symbol");
        EXPECT_EQ(a.system.unter(kOrdner), kNurKopieUndSymbol) << "no temporary file left";
        EXPECT_TRUE(a.system.starts.empty());
        EXPECT_TRUE(a.system.meldungen.empty());
    }
}

TEST(Installation, OhneOrdnerEndetEsBeimSchreiben) {
    Aufbau a;
    a.system.ordnerFehler = true;
    installieren(a.system, kGeladen);
    EXPECT_EQ(a.system.protokoll,
              (std::vector<std::string>{std::string("ordner ") + kOrdner,
                                        std::string("oeffnen ") + kGeladen, "anlegen " + kKopieNeu,
                                        "loeschen " + kKopieNeu}));
}

TEST(Installation, OrdnerFehlerBeiVorhandenemOrdnerStoertNicht) {
    Aufbau a;
    a.system.ordner(kOrdner);
    a.system.ordnerFehler = true;
    installieren(a.system, kGeladen);
    EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
    EXPECT_EQ(a.system.meldungen.size(), 1u);
}

TEST(Installation, OhneSymbolOderVerknuepfungenKommtDieMeldungDennoch) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeSystem&);
    };
    const Fall faelle[] = {
        {"icon not creatable", [](FakeSystem& s) { s.schreibFehler.insert(kSymbolNeu); }},
        {"icon not written", [](FakeSystem& s) { s.platzFehler.insert(kSymbolNeu); }},
        {"icon not flushed", [](FakeSystem& s) { s.sichernFehler.insert(kSymbolNeu); }},
        {"icon not replaceable", [](FakeSystem& s) { s.ersetzenFehler.insert(kSymbol); }},
        {"out of memory for the icon",
         [](FakeSystem& s) { s.speicherMangelBei = "sichern " + kSymbolNeu; }},
        {"no Desktop", [](FakeSystem& s) { s.shellOrdner.erase(ShellOrdner::desktop); }},
        {"no Programs folder",
         [](FakeSystem& s) { s.shellOrdner[ShellOrdner::programme] = "C:\\fehlt\\Programs"; }},
        {"a folder where the Desktop link goes", [](FakeSystem& s) { s.ordner(kDesktopLink); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        a.system.datei(kSymbol, "altes Symbol");
        fall.stoeren(a.system);

        installieren(a.system, kGeladen);

        EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
        EXPECT_FALSE(a.system.finden(kSymbolNeu));
        EXPECT_EQ(a.system.nur("verknuepfung").size(), 2u);
        EXPECT_EQ(a.system.protokoll.back(), std::string("meldung ") + kEingerichtet);
    }
}

// --- the shortcuts ---------------------------------------------------------------------------

TEST(Verknuepfungen, BeideZeigenAufDieKopieMitIhremSymbol) {
    Aufbau a;
    installieren(a.system, kGeladen);
    for (const char* link : {kDesktopLink, kProgrammeLink}) {
        SCOPED_TRACE(link);
        const Verknuepfung* v = a.system.verknuepfungLesen(link);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->ziel, kKopie);
        EXPECT_EQ(v->symbol, kSymbol);
        EXPECT_EQ(v->arbeitsordner, kOrdner);
        EXPECT_EQ(v->beschreibung, "Quendrel");
    }
}

// A link that cannot be made in one folder keeps none from the other, whichever it is.
TEST(Verknuepfungen, JederOrdnerFuerSich) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeSystem&);
        const char* bleibt;  // the link still made
    };
    const Fall faelle[] = {
        {"no Desktop", [](FakeSystem& s) { s.shellOrdner.erase(ShellOrdner::desktop); },
         kProgrammeLink},
        {"a folder at the Desktop link", [](FakeSystem& s) { s.ordner(kDesktopLink); },
         kProgrammeLink},
        {"Programs folder gone",
         [](FakeSystem& s) { s.shellOrdner[ShellOrdner::programme] = "C:\\fehlt"; }, kDesktopLink},
        {"a folder at the Programs link", [](FakeSystem& s) { s.ordner(kProgrammeLink); },
         kDesktopLink},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.stoeren(a.system);
        installieren(a.system, kGeladen);
        EXPECT_EQ(a.system.nur("verknuepfung"),
                  (std::vector<std::string>{"verknuepfung desktop Quendrel.lnk",
                                            "verknuepfung programme Quendrel.lnk"}));
        ASSERT_TRUE(a.system.verknuepfungLesen(fall.bleibt));
        EXPECT_EQ(a.system.verknuepfungLesen(fall.bleibt)->ziel, kKopie);
        EXPECT_FALSE(a.system.finden("C:\\fehlt")) << "a missing shell folder is not made";
    }
}

// Paths arrive as they are, whatever characters they hold.
TEST(Verknuepfungen, PfadeKommenUnveraendertAn) {
    for (const std::string lokal :
         {"C:\\Users\\O'Brien ’$`\\AppData\\Local", "C:\\Users\\Łukasz Çağlar 日本 🎧\\Local"}) {
        SCOPED_TRACE(lokal);
        Aufbau a(lokal);
        installieren(a.system, kGeladen);
        const Verknuepfung* v = a.system.verknuepfungLesen(kDesktopLink);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->ziel, lokal + "\\Quendrel\\Quendrel.exe");
        EXPECT_EQ(v->symbol, lokal + "\\Quendrel\\icon.ico");
        EXPECT_EQ(v->arbeitsordner, lokal + "\\Quendrel");
    }
}

// --- the record the installed copy needs ----------------------------------------------------

const std::string kServerJson = std::string(kOrdner) + "\\server.json";
const std::string kServerJsonNeu = kServerJson + ".4242.neu";
const GeladenesZiel kAusServerJson{{"https://d.example", "cGlu"}, Herkunft::serverJson};

// Right after the copy, before anything that points at it, written like the copy and replacing
// what an earlier installation left.
TEST(Installation, ServerJsonKommtNebenDieKopieWennDerEndblockNichtAllesGab) {
    Aufbau a;
    a.system.datei(kServerJson, R"({"url":"https://alt.example"})");

    quendrel::installieren(a.system, kGeladen, kAusServerJson);

    EXPECT_EQ(a.system.inhalt(kServerJson), R"({"pin":"cGlu","url":"https://d.example"})");
    EXPECT_FALSE(a.system.finden(kServerJson)->ungesichert) << "flushed before the move";
    const auto& p = a.system.protokoll;
    EXPECT_LT(stelle(p, "ersetzen " + kKopieNeu + " -> " + kKopie),
              stelle(p, "anlegen " + kServerJsonNeu));
    EXPECT_LT(stelle(p, "ersetzen " + kServerJsonNeu + " -> " + kServerJson),
              stelle(p, "anlegen " + kSymbolNeu));
    EXPECT_EQ(a.system.unter(kOrdner),
              (std::vector<std::string>{"Quendrel.exe", "icon.ico", "server.json"}));
    EXPECT_EQ(a.system.meldungen.size(), 1u);
}

TEST(Installation, MitEndblockKeinServerJson) {
    Aufbau a;
    installieren(a.system, kGeladen);
    EXPECT_EQ(a.system.unter(kOrdner), kNurKopieUndSymbol);
    EXPECT_EQ(a.system.meldungen.size(), 1u);
}

// Without it every start of the installed copy would say there is no address: the stage ends
// as when the copy fails, without the message that would call it done.
TEST(Installation, MisslingtServerJsonEndetDieStufeStill) {
    struct Fall {
        const char* name;
        void (*stoeren)(FakeSystem&);
    };
    const Fall faelle[] = {
        {"not creatable", [](FakeSystem& s) { s.schreibFehler.insert(kServerJsonNeu); }},
        {"disk full", [](FakeSystem& s) { s.platzFehler.insert(kServerJsonNeu); }},
        {"flush fails", [](FakeSystem& s) { s.sichernFehler.insert(kServerJsonNeu); }},
        {"not replaceable", [](FakeSystem& s) { s.ersetzenFehler.insert(kServerJson); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        a.system.datei(kServerJson, "alt");
        fall.stoeren(a.system);

        quendrel::installieren(a.system, kGeladen, kAusServerJson);

        EXPECT_EQ(a.system.protokoll.back(), "loeschen " + kServerJsonNeu);
        EXPECT_EQ(a.system.inhalt(kServerJson), "alt");
        EXPECT_EQ(a.system.unter(kOrdner),
                  (std::vector<std::string>{"Quendrel.exe", "server.json"}))
            << "no icon, no temporary file";
        EXPECT_TRUE(a.system.nur("verknuepfung").empty()) << "no shortcuts";
        EXPECT_TRUE(a.system.meldungen.empty());
    }
}

// The whole way: installed from a folder whose server.json names the server, the copy opens the
// same server once that file is gone.
TEST(Installation, InstallierteKopieFindetDenServerDerServerJson) {
    FakeSystem system;
    system.setzeUmgebung("LOCALAPPDATA", kLokal);
    system.datei(kGeladen, "MZ ohne Block");
    system.datei("C:\\Users\\ana\\Downloads\\server.json",
                 R"({"url":"https://d.example","pin":"cGlu"})");
    system.modulPfad = kGeladen;
    windowsMain(system);
    ASSERT_EQ(system.meldungen.size(), 1u);

    system.dateiLoeschen("C:\\Users\\ana\\Downloads\\server.json");
    system.modulPfad = kKopie;
    system.starts.clear();
    system.meldungen.clear();
    windowsMain(system);

    EXPECT_TRUE(system.meldungen.empty());
    ASSERT_FALSE(system.starts.empty());
    EXPECT_EQ(system.starts.back().argumente,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", "https://d.example/app"}));
}

// --- its place in the launch sequence --------------------------------------------------------

TEST(Installation, NachDerZielpruefungUndVorDerBrowsersuche) {
    Aufbau a;
    a.system.modulPfad = kGeladen;
    windowsMain(a.system);

    const auto& p = a.system.protokoll;
    const std::size_t meldung = stelle(p, std::string("meldung ") + kEingerichtet);
    const std::size_t reg = stelle(p, "start reg");
    ASSERT_LT(meldung, p.size());
    ASSERT_LT(reg, p.size()) << "the browser lookup runs after the installation";
    EXPECT_LT(stelle(p, std::string("ende ") + kGeladen),
              stelle(p, std::string("ordner ") + kOrdner));
    EXPECT_LT(stelle(p, "verknuepfung programme Quendrel.lnk"), meldung);
    EXPECT_LT(meldung, reg);
    EXPECT_EQ(a.system.inhalt(kKopie), kEigeneBytes);
}

TEST(Installation, DieInstallierteKopieInstalliertNichtErneut) {
    Aufbau a(kLokal, kKopie);
    a.system.modulPfad = kKopie;
    windowsMain(a.system);

    EXPECT_TRUE(a.system.nur("schreiben").empty());
    EXPECT_EQ(stelle(a.system.protokoll, std::string("ordner ") + kOrdner),
              a.system.protokoll.size());
    EXPECT_TRUE(a.system.nur("verknuepfung").empty());
    EXPECT_TRUE(a.system.meldungen.empty());
    EXPECT_FALSE(a.system.nur("start").empty()) << "the run goes on to open the app";
}

}  // namespace
}  // namespace quendrel
