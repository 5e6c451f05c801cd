// The POSIX layer's child starts on the real system, with the child program kind.cpp.
#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "testumfeld.h"
#include "texte.h"

namespace quendrel::test {
namespace {

// Standard input, output and error of the test process on scratch files, until destroyed.
class KanaeleUmlenken {
public:
    explicit KanaeleUmlenken(const std::string& pfad) {
        const int datei = ::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        for (int fd = 0; fd < 3; ++fd) {
            gerettet_[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            ::dup2(datei, fd);
        }
        ::close(datei);
    }
    ~KanaeleUmlenken() {
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(gerettet_[fd], fd);
            ::close(gerettet_[fd]);
        }
    }

private:
    int gerettet_[3];
};

// The state letter of /proc/PID/stat ('R', 'S', 'Z', ...), or '-' when there is no such process.
char zustandVon(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string zeile;
    std::getline(stat, zeile);
    const auto klammer = zeile.rfind(')');
    return klammer == std::string::npos || klammer + 2 >= zeile.size() ? '-' : zeile[klammer + 2];
}

class StartTest : public PosixTest {
protected:
    Ergebnis<Bytes> kind(std::vector<std::string> argumente, Warten warten = Warten::mitAusgabe) {
        return system_.starten(
            {.programm = kKind, .argumente = std::move(argumente), .warten = warten});
    }

    // Starts the child, which writes its report to a file of the scratch folder, and reads it.
    std::string bericht(const std::string& modus, Warten warten = Warten::bisEnde) {
        const std::string datei = in(modus + std::to_string(++berichte_) + ".txt");
        auto r = kind({modus, datei}, warten);
        EXPECT_TRUE(r) << r.fehler();
        EXPECT_TRUE(wartenBis([&] { return std::filesystem::exists(datei); })) << modus;
        return inhaltVon(datei);
    }

    // A copy of the child program, under the given name.
    void kindKopieren(const std::string& ziel) {
        std::filesystem::create_directories(std::filesystem::path(ziel).parent_path());
        std::filesystem::copy_file(kKind, ziel);
        ::chmod(ziel.c_str(), 0755);
    }

private:
    int berichte_ = 0;
};

TEST_F(StartTest, AusgabeKommtBytegenauAn) {
    const std::vector<std::string> argumente{
        "", " ", "a b", "ä€", "a\"b\\", "\n\t", "$HOME", "*", "--user-data-dir=/x y"};
    std::vector<std::string> mitModus{"echo"};
    mitModus.insert(mitModus.end(), argumente.begin(), argumente.end());
    auto ausgabe = kind(mitModus);
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    std::string erwartet;
    for (const std::string& a : argumente) erwartet += a + std::string(1, '\0');
    EXPECT_EQ(*ausgabe, erwartet);
}

TEST_F(StartTest, VieleBytesOhneStockenUndOhneFehlerkanal) {
    auto ausgabe = kind({"menge", "1048577"});
    ASSERT_TRUE(ausgabe);
    EXPECT_EQ(ausgabe->size(), 1048577u);
    EXPECT_EQ(ausgabe->find_first_not_of('x'), std::string::npos);
}

TEST_F(StartTest, AusgabeEndetMitDemKindNichtMitDemEnkel) {
    // The grandchild holds the pipe's write end for ten seconds; the output is complete when
    // the child itself has ended.
    auto ausgabe = kind({"enkel"});
    ASSERT_TRUE(ausgabe) << ausgabe.fehler();
    ASSERT_EQ(ausgabe->rfind("fertig ", 0), 0u) << *ausgabe;
    const pid_t enkel = std::stoi(ausgabe->substr(7));
    const char zustand = zustandVon(enkel);
    EXPECT_TRUE(zustand != 'Z' && zustand != '-') << "returned only after the grandchild's end";
    ::kill(enkel, SIGKILL);
}

TEST_F(StartTest, OhneAusgabeLeerUndErstNachDemEnde) {
    auto r = kind({"echo", "nicht gelesen"}, Warten::bisEnde);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "");
    // Waited for: the report is there the moment starten returns.
    const std::string datei = in("sofort.txt");
    ASSERT_TRUE(kind({"sitzung", datei}, Warten::bisEnde));
    EXPECT_TRUE(std::filesystem::exists(datei));
}

TEST_F(StartTest, StandardkanaeleSindDasNullgeraet) {
    // The test's own channels may well be the null device already; for these starts they are
    // files, which a child that inherited them would report as "anderes".
    std::vector<std::string> berichte;
    {
        KanaeleUmlenken umgelenkt(in("kanal"));
        for (Warten warten : {Warten::bisEnde, Warten::nicht, Warten::mitAusgabe})
            berichte.push_back(bericht("stdio", warten));
    }
    EXPECT_EQ(berichte,
              (std::vector<std::string>{"0 null\n1 null\n2 null\n", "0 null\n1 null\n2 null\n",
                                        "0 null\n1 pipe\n2 null\n"}));
}

TEST_F(StartTest, NichtAbgewartetEigeneSitzungUndKeinZombie) {
    EXPECT_EQ(bericht("sitzung", Warten::bisEnde).rfind("geerbt ", 0), 0u);

    const std::string inhalt = bericht("sitzung", Warten::nicht);
    ASSERT_EQ(inhalt.rfind("eigen ", 0), 0u) << inhalt;
    const pid_t pid = std::stoi(inhalt.substr(6));
    // Ended: a zombie until it is reaped, or already gone.
    ASSERT_TRUE(wartenBis([&] { return zustandVon(pid) == 'Z' || zustandVon(pid) == '-'; }));
    system_.beendeteAbholen();
    EXPECT_EQ(zustandVon(pid), '-') << "zombie " << pid;
}

TEST_F(StartTest, SignaleDesKindesStehenAufAnfang) {
    // What the launcher sets for itself must not reach a browser.
    struct sigaction ignorieren {
    }, alt{};
    ignorieren.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorieren, &alt);
    sigset_t usr1, vorher;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &usr1, &vorher);
    const std::string inhalt = bericht("signale");
    ::sigprocmask(SIG_SETMASK, &vorher, nullptr);
    ::sigaction(SIGPIPE, &alt, nullptr);
    EXPECT_EQ(inhalt, "SIGPIPE standard, maske leer");
}

TEST_F(StartTest, KindErbtKeineDateiDerSchicht) {
    dateiAnlegen(in("gelesen"), "x");
    auto lesen = system_.dateiZumLesen(in("gelesen"));
    auto schreiben = system_.dateiZumSchreiben(in("geschrieben"), Rechte::gewoehnlich);
    ASSERT_TRUE(lesen);
    ASSERT_TRUE(schreiben);
    const std::string offen = bericht("offen", Warten::mitAusgabe);
    EXPECT_EQ(offen.find(ordner_), std::string::npos) << offen;
}

TEST_F(StartTest, UmgebungErreichtDasKind) {
    umgebungSetzen("QUENDREL_PROBE", "wert mit ä und =");
    EXPECT_EQ(*kind({"umgebung", "QUENDREL_PROBE"}), "wert mit ä und =");
    umgebungSetzen("QUENDREL_PROBE", std::nullopt);
    EXPECT_EQ(*kind({"umgebung", "QUENDREL_PROBE"}), "(keine)");
}

TEST_F(StartTest, NurAbsoluteOrdnerAufPathWerdenDurchsucht) {
    // The same program in the current folder and on relative entries: never found there.
    kindKopieren(in("quendrel-probe"));
    kindKopieren(in("relativ/quendrel-probe"));
    const std::string vorher = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(ordner_.c_str()), 0);
    umgebungSetzen("PATH", "relativ::.:" + in("leer"));
    auto r = system_.starten(
        {.programm = "quendrel-probe", .argumente = {"echo", "x"}, .warten = Warten::mitAusgabe});
    // Nor a relative path, which would be taken from the current folder.
    auto relativ = system_.starten({.programm = "relativ/quendrel-probe",
                                    .argumente = {"echo", "x"},
                                    .warten = Warten::mitAusgabe});
    ASSERT_EQ(::chdir(vorher.c_str()), 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.fehler(), genannt("quendrel-probe", kNichtGefunden));
    ASSERT_FALSE(relativ);
    EXPECT_EQ(relativ.fehler(), genannt("relativ/quendrel-probe", kNurRelativ));

    kindKopieren(in("absolut/quendrel-probe"));
    umgebungSetzen("PATH", "relativ:" + in("absolut"));
    auto gefunden = system_.starten(
        {.programm = "quendrel-probe", .argumente = {"wer"}, .warten = Warten::mitAusgabe});
    ASSERT_TRUE(gefunden) << gefunden.fehler();
    EXPECT_EQ(*gefunden, in("absolut/quendrel-probe"));
}

TEST_F(StartTest, EigenerPfadAuchInTiefemOrdner) {
    // Longer than the first buffer the layer tries for /proc/self/exe.
    const std::string tief = in(std::string(250, 'a') + "/" + std::string(250, 'b') + "/kind");
    kindKopieren(tief);
    auto r =
        system_.starten({.programm = tief, .argumente = {"wer"}, .warten = Warten::mitAusgabe});
    ASSERT_TRUE(r) << r.fehler();
    EXPECT_EQ(*r, tief);
}

TEST_F(StartTest, FehlstartNenntProgrammUndGrund) {
    dateiAnlegen(in("nicht-ausfuehrbar"), "#!/bin/sh\n", 0644);
    struct Fall {
        std::string programm, fehler;
    };
    for (const Fall& f : std::vector<Fall>{
             {in("fehlt"), genannt(in("fehlt"), grundVon(ENOENT))},
             {in("nicht-ausfuehrbar"), genannt(in("nicht-ausfuehrbar"), grundVon(EACCES))},
             {"quendrel-gibt-es-nicht", genannt("quendrel-gibt-es-nicht", kNichtGefunden)},
             {"", genannt("", kNichtGefunden)},
         }) {
        for (Warten warten : {Warten::nicht, Warten::bisEnde, Warten::mitAusgabe}) {
            auto r = system_.starten({.programm = f.programm, .warten = warten});
            ASSERT_FALSE(r) << f.programm;
            EXPECT_EQ(r.fehler(), f.fehler);
        }
    }
}

// A dialog that found no display, or a query that knows no answer, has not done its work.
TEST_F(StartTest, AbgewartetZaehltNurDasEndeMitStatusNull) {
    struct Fall {
        std::vector<std::string> argumente;
        std::string fehler;  // "": no failure
    };
    for (const Fall& f : std::vector<Fall>{
             {{"status", "0"}, ""},
             {{"status", "1"}, genannt(kKind, mitStatusBeendet(1))},
             {{"status", "255"}, genannt(kKind, mitStatusBeendet(255))},
             {{"signal", "15"}, genannt(kKind, durchSignalBeendet(15))},
         }) {
        for (Warten warten : {Warten::bisEnde, Warten::mitAusgabe}) {
            auto r = kind(f.argumente, warten);
            EXPECT_EQ(r.fehler(), f.fehler) << f.argumente[0] << " " << f.argumente[1];
        }
    }
}

// A child given a time limit that has not ended by then is killed, and what it started in its
// process group with it; within the limit it is any other start.
TEST_F(StartTest, BefristetWirdSamtSeinerGruppeAbgebrochen) {
    using std::chrono::milliseconds;
    const std::string datei = in("enkel.txt");
    for (Warten warten : {Warten::bisEnde, Warten::mitAusgabe}) {
        std::filesystem::remove(datei);
        const auto vorher = std::chrono::steady_clock::now();
        auto r = system_.befristetStarten(
            {.programm = kKind, .argumente = {"haengt", datei}, .warten = warten},
            milliseconds(1500));
        EXPECT_EQ(r.fehler(), genannt(kKind, nachFristAbgebrochen(1500)));
        EXPECT_LT(std::chrono::steady_clock::now() - vorher, std::chrono::seconds(6))
            << "the child sleeps for ten";
        ASSERT_TRUE(std::filesystem::exists(datei));
        const pid_t enkel = std::stoi(inhaltVon(datei));
        // Unkilled, the grandchild would sleep on for seconds.
        EXPECT_TRUE(wartenBis(
            [&] {
                const char z = zustandVon(enkel);
                return z == 'Z' || z == '-';
            },
            std::chrono::seconds(3)))
            << "grandchild " << enkel << " still there";
    }
    auto echo = system_.befristetStarten(
        {.programm = kKind, .argumente = {"echo", "a"}, .warten = Warten::mitAusgabe},
        std::chrono::seconds(20));
    ASSERT_TRUE(echo) << echo.fehler();
    EXPECT_EQ(*echo, std::string("a\0", 2));
    auto status = system_.befristetStarten(
        {.programm = kKind, .argumente = {"status", "3"}, .warten = Warten::bisEnde},
        std::chrono::seconds(20));
    EXPECT_EQ(status.fehler(), genannt(kKind, mitStatusBeendet(3)));
}

TEST_F(StartTest, NullzeichenWirdAbgewiesen) {
    const std::string mitNull("a\0b", 3);
    auto imArgument = kind({"echo", mitNull});
    ASSERT_FALSE(imArgument);
    EXPECT_EQ(imArgument.fehler(), genannt(kKind, kNullzeichen));
    const std::string programm = kKind + mitNull;
    auto imNamen = system_.starten({.programm = programm, .warten = Warten::bisEnde});
    ASSERT_FALSE(imNamen);
    EXPECT_EQ(imNamen.fehler(), genannt(programm, kNullzeichen));
}

}  // namespace
}  // namespace quendrel::test
