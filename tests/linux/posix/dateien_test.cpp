// The POSIX layer's files, folders, paths, variables and standard error on the real system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include "kopie.h"
#include "systemtext.h"
#include "testumfeld.h"
#include "texte.h"

namespace quendrel::test {
namespace {

// What the layer says for a path and an error number.
std::string fehlerText(const std::string& pfad, int fehler) {
    return genannt(pfad, grundVon(fehler));
}

// The umask belongs to the whole process, so a changed one would reach the tests that follow. The
// destructor puts the old one back even when an ASSERT leaves the test early.
class Umask {
public:
    // umask() returns the mask it replaces, so one call both sets the new value and saves the old.
    explicit Umask(mode_t neu) : alt_(::umask(neu)) {}
    ~Umask() { ::umask(alt_); }

private:
    mode_t alt_;
};

using DateienTest = PosixTest;

// A mode passed to open() is cut by the umask: 0755 under 0077 gives 0700, and under 0777 nothing
// at all. The layer has to set the rights itself to reach 0755 under each of these masks.
TEST_F(DateienTest, AusfuehrbarIstGenau0755WelcheUmaskAuchGilt) {
    for (mode_t maske : {0022, 0077, 0000, 0777}) {
        Umask umask(maske);
        const std::string neu = in("neu"), alt = in("alt");
        // An existing file keeps its rights when it is opened, so this one would stay at 0600 if
        // the mode were given only on creation.
        dateiAnlegen(alt, "vorher", 0600);
        for (const std::string& pfad : {neu, alt}) {
            auto datei = system_.dateiZumSchreiben(pfad, Rechte::ausfuehrbar);
            ASSERT_TRUE(datei) << datei.fehler();
            ASSERT_TRUE((*datei)->schreiben("#!/bin/sh\n"));
            ASSERT_TRUE((*datei)->sichern());
            // The file is still open here, so the rights and the contents must be in place before
            // the handle is destroyed.
            EXPECT_EQ(rechteVon(pfad), 0755u) << std::oct << maske << " " << pfad;
            EXPECT_EQ(inhaltVon(pfad), "#!/bin/sh\n");
        }
        ::unlink(neu.c_str());
        ::unlink(alt.c_str());
    }
}

TEST_F(DateienTest, GewoehnlicheDateiFolgtDerUmaskUndKuerztDasAlte) {
    Umask umask(0022);
    const std::string pfad = in("d.txt");
    dateiAnlegen(pfad, "ein langer alter Inhalt");
    {
        // The block destroys the handle before the contents are read, since nothing calls
        // sichern() in this test.
        auto datei = system_.dateiZumSchreiben(pfad, Rechte::gewoehnlich);
        ASSERT_TRUE(datei);
        ASSERT_TRUE((*datei)->schreiben("kurz"));
    }
    // Without truncation the tail of the old text would remain: "kurzlanger alter Inhalt".
    EXPECT_EQ(inhaltVon(pfad), "kurz");
    ::unlink(pfad.c_str());
    { ASSERT_TRUE(system_.dateiZumSchreiben(pfad, Rechte::gewoehnlich)); }
    // The old file was removed first, so these are the rights of a new one: 0666 without the bits
    // of 0022 is 0644.
    EXPECT_EQ(rechteVon(pfad), 0644u);
}

TEST_F(DateienTest, SchreibenInFehlendenOrdnerNenntPfadUndGrund) {
    const std::string pfad = in("fehlt/d.txt");
    auto datei = system_.dateiZumSchreiben(pfad, Rechte::gewoehnlich);
    ASSERT_FALSE(datei);
    // The missing folder is not created, and the message names the full path asked for, not the
    // folder that is absent.
    EXPECT_EQ(datei.fehler(), fehlerText(pfad, ENOENT));
}

TEST_F(DateienTest, ErsetzenTrittAnDieStelleDesAltenZiels) {
    const std::string quelle = in("q.neu"), ziel = in("ziel");
    dateiAnlegen(quelle, "neu");
    dateiAnlegen(ziel, "alt");
    ASSERT_TRUE(system_.dateiErsetzen(quelle, ziel));
    EXPECT_EQ(inhaltVon(ziel), "neu");
    EXPECT_FALSE(std::filesystem::exists(quelle));

    // A folder in the way stays, and the source with it.
    dateiAnlegen(quelle, "noch einmal");
    // Creates "ordner" with a folder inside it, so the target is a folder that is not empty.
    ASSERT_TRUE(system_.ordnerAnlegen(in("ordner/voll")));
    auto ersetzt = system_.dateiErsetzen(quelle, in("ordner"));
    ASSERT_FALSE(ersetzt);
    // rfind(..., 0) == 0 asks whether the message begins with the named target. The reason behind
    // it is left open.
    EXPECT_EQ(ersetzt.fehler().rfind(genannt(in("ordner"), ""), 0), 0u) << ersetzt.fehler();
    EXPECT_EQ(inhaltVon(quelle), "noch einmal");
}

TEST_F(DateienTest, SicheresSchreibenLaesstBeimScheiternNichtsLiegen) {
    // The whole chain on the real layer: temporary file, flush, replace, clean-up.
    const std::string ziel = in("quendrel");
    ASSERT_TRUE(sicherSchreiben(system_, ziel, "Programm", Rechte::ausfuehrbar));
    EXPECT_EQ(inhaltVon(ziel), "Programm");
    EXPECT_EQ(rechteVon(ziel), 0755u);
    // A folder at the target lets the replacing step fail, so the clean-up has a temporary file to
    // remove.
    ASSERT_TRUE(system_.ordnerAnlegen(in("besetzt/voll")));
    EXPECT_FALSE(sicherSchreiben(system_, in("besetzt"), "Programm", Rechte::ausfuehrbar));
    std::vector<std::string> namen;
    // A temporary file left by the successful or the failed run would show up here as a further
    // name.
    for (const auto& e : std::filesystem::directory_iterator(ordner_))
        namen.push_back(e.path().filename().string());
    // The iterator gives the entries in no particular order, so they are sorted before the
    // comparison.
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"besetzt", "quendrel"}));
}

TEST_F(DateienTest, EndeLesenNimmtHoechstensDasEnde) {
    const std::string pfad = in("d.bin");
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 6 + 1 + 5 + 1 + 4 = 17.
    dateiAnlegen(pfad, std::string("anfang\0mitte\0ende", 17));
    EXPECT_EQ(*system_.endeLesen(pfad, 4), "ende");
    EXPECT_EQ(*system_.endeLesen(pfad, 17), std::string("anfang\0mitte\0ende", 17));
    // Asking for more than the file holds is no error and gives the whole file.
    EXPECT_EQ(*system_.endeLesen(pfad, 1000), std::string("anfang\0mitte\0ende", 17));
    EXPECT_EQ(*system_.endeLesen(pfad, 0), "");
    auto fehlt = system_.endeLesen(in("fehlt"), 4);
    ASSERT_FALSE(fehlt);
    EXPECT_EQ(fehlt.fehler(), fehlerText(in("fehlt"), ENOENT));
}

// A FIFO, a device or a folder where a file belongs is refused at once: opened the usual way a
// FIFO would wait for a writer that never comes.
TEST_F(DateienTest, NurGewoehnlicheDateienWerdenGelesen) {
    const std::string rohr = in("rohr");
    ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
    for (const std::string& pfad : {rohr, std::string("/dev/zero"), ordner_}) {
        SCOPED_TRACE(pfad);
        // The reads run on a second thread so that this one can notice a blocked opening. The
        // lambda borrows pfad, which is sound because get() waits for the thread before the loop
        // moves on.
        auto lesen = std::async(std::launch::async, [&] {
            return std::vector<bool>{system_.endeLesen(pfad, 3).ok(),
                                     system_.dateiLesen(pfad, 1 << 20).ok(),
                                     system_.dateiZumLesen(pfad).ok()};
        });
        if (lesen.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "a read blocked";
            // A writer lets each blocked opening go, so that the test ends with its failure.
            while (lesen.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader waits,
                // hence the check of fd. Each of the three reads may block in turn, so the loop
                // goes on until the thread is done.
                const int fd = ::open(rohr.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        }
        EXPECT_EQ(lesen.get(), (std::vector<bool>{false, false, false}));
    }
}

// The limit is inclusive: five bytes pass with a limit of 5. With 4 the call fails with EFBIG
// instead of returning a shortened text.
TEST_F(DateienTest, DateiLesenHaeltDieGrenze) {
    const std::string pfad = in("d.bin");
    dateiAnlegen(pfad, "12345");
    EXPECT_EQ(*system_.dateiLesen(pfad, 5), "12345");
    auto zuViel = system_.dateiLesen(pfad, 4);
    ASSERT_FALSE(zuViel);
    EXPECT_EQ(zuViel.fehler(), fehlerText(pfad, EFBIG));
    EXPECT_FALSE(system_.dateiLesen(in("fehlt"), 4));
    EXPECT_FALSE(system_.dateiLesen(ordner_, 1 << 20));  // a folder reads as an error
}

TEST_F(DateienTest, StueckweiseLesenKenntDieGroesseDerOeffnung) {
    const std::string pfad = in("d.bin");
    dateiAnlegen(pfad, "0123456789");
    auto datei = system_.dateiZumLesen(pfad);
    ASSERT_TRUE(datei);
    EXPECT_EQ((*datei)->groesse(), 10u);
    char puffer[4];
    std::string alles;
    for (;;) {
        auto n = (*datei)->lesen(puffer, sizeof puffer);
        ASSERT_TRUE(n);
        // Success with zero bytes marks the end of the file, while an error has already ended the
        // test above. Ten bytes through a buffer of four need at least three reads before that.
        if (*n == 0) break;
        alles.append(puffer, *n);
    }
    EXPECT_EQ(alles, "0123456789");
}

// System calls stop at the first zero byte and would take this path for the existing file "a". The
// layer must refuse it, or the write below would truncate the wrong file. The same holds for the
// variable name, which would otherwise be read as PATH.
TEST_F(DateienTest, NullzeichenImPfadFindetNichts) {
    dateiAnlegen(in("a"), "x");
    const std::string mitNull = in("a") + std::string(1, '\0') + "b";
    EXPECT_FALSE(system_.dateiLesen(mitNull, 10));
    EXPECT_FALSE(system_.pfadPruefen(mitNull).gibtEs);
    EXPECT_FALSE(system_.dateiZumSchreiben(mitNull, Rechte::gewoehnlich));
    EXPECT_FALSE(system_.umgebungsVariable(std::string("PATH\0X", 6)));
}

TEST_F(DateienTest, OrdnerMitElternUndWasImWegSteht) {
    Umask umask(0022);
    EXPECT_TRUE(system_.ordnerAnlegen(in("a/b/c")));
    EXPECT_TRUE(system_.pfadPruefen(in("a/b/c")).istOrdner);
    // "a" was only created on the way to "a/b/c", yet it follows the umask like any new folder:
    // 0777 without 0022 is 0755.
    EXPECT_EQ(rechteVon(in("a")), 0755u);
    // A folder that already exists counts as success, with or without a slash at the end.
    EXPECT_TRUE(system_.ordnerAnlegen(in("a/b/c")));
    EXPECT_TRUE(system_.ordnerAnlegen(in("a/b/c/")));
    dateiAnlegen(in("datei"), "");
    // A file in the way is an error, both as the target itself and as a parent of it.
    EXPECT_FALSE(system_.ordnerAnlegen(in("datei")));
    EXPECT_FALSE(system_.ordnerAnlegen(in("datei/unten")));
    EXPECT_FALSE(system_.ordnerAnlegen(""));
}

TEST_F(DateienTest, PfadArtenMitVerknuepfungen) {
    dateiAnlegen(in("datei"), "");
    ASSERT_TRUE(system_.ordnerAnlegen(in("ordner")));
    ::symlink(in("ordner").c_str(), in("zum-ordner").c_str());
    ::symlink(in("weg").c_str(), in("ins-leere").c_str());
    struct Fall {
        std::string name;
        bool gibtEs, istOrdner;
    };
    // The check follows links: "zum-ordner" counts as a folder, and "ins-leere", whose target is
    // never created, counts as missing although the link itself exists.
    for (const Fall& f : std::vector<Fall>{{"datei", true, false},
                                           {"ordner", true, true},
                                           {"zum-ordner", true, true},
                                           {"ins-leere", false, false},
                                           {"fehlt", false, false}}) {
        const PfadArt art = system_.pfadPruefen(in(f.name));
        EXPECT_EQ(art.gibtEs, f.gibtEs) << f.name;
        EXPECT_EQ(art.istOrdner, f.istOrdner) << f.name;
    }
}

TEST_F(DateienTest, GleicheDateiUeberVerknuepfungUndHarteVerknuepfung) {
    dateiAnlegen(in("a"), "x");
    // Same contents as "a" on purpose: only the identity of the file may decide, not what is in
    // it.
    dateiAnlegen(in("b"), "x");
    ::symlink(in("a").c_str(), in("weich").c_str());
    ::link(in("a").c_str(), in("hart").c_str());
    EXPECT_TRUE(system_.gleicheDatei(in("a"), in("weich")));
    EXPECT_TRUE(system_.gleicheDatei(in("hart"), in("a")));
    EXPECT_TRUE(system_.gleicheDatei(in("a"), ordner_ + "/./a"));
    EXPECT_FALSE(system_.gleicheDatei(in("a"), in("b")));
    EXPECT_FALSE(system_.gleicheDatei(in("a"), in("fehlt")));
    // A missing file is not even the same as itself, so equal path texts do not suffice for a yes.
    EXPECT_FALSE(system_.gleicheDatei(in("fehlt"), in("fehlt")));
}

TEST_F(DateienTest, AusfuehrbarNurAlsGewoehnlicheDateiMitRecht) {
    dateiAnlegen(in("programm"), "", 0755);
    dateiAnlegen(in("text"), "", 0644);
    ASSERT_TRUE(system_.ordnerAnlegen(in("ordner")));
    ::symlink(in("programm").c_str(), in("verweis").c_str());
    EXPECT_TRUE(system_.istAusfuehrbar(in("programm")));
    EXPECT_TRUE(system_.istAusfuehrbar(in("verweis")));
    EXPECT_FALSE(system_.istAusfuehrbar(in("text")));
    // Folders usually carry execute bits too, where they allow entry, so the rights alone would
    // not be enough to tell a program.
    EXPECT_FALSE(system_.istAusfuehrbar(in("ordner")));
    EXPECT_FALSE(system_.istAusfuehrbar(in("fehlt")));
}

TEST_F(DateienTest, EigenerPfadIstDasLaufendeProgramm) {
    const std::string pfad = system_.eigenerPfad();
    ASSERT_FALSE(pfad.empty());
    EXPECT_EQ(pfad.front(), '/');
    struct stat eigen {
    }, genannt{};
    // stat() follows the link to the running program. Device and inode identify the file even
    // where two paths to it are spelled differently.
    ASSERT_EQ(::stat("/proc/self/exe", &eigen), 0);
    ASSERT_EQ(::stat(pfad.c_str(), &genannt), 0) << pfad;
    EXPECT_EQ(eigen.st_dev, genannt.st_dev);
    EXPECT_EQ(eigen.st_ino, genannt.st_ino);
    // Ties the test to the name of its executable, so renaming the build target means changing
    // this line.
    EXPECT_EQ(std::filesystem::path(pfad).filename(), "quendrel-posix-tests");
}

TEST_F(DateienTest, VariablenUndAktuellerOrdner) {
    umgebungSetzen("QUENDREL_PROBE", "wert mit ä");
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_PROBE"), "wert mit ä");
    umgebungSetzen("QUENDREL_PROBE", "");
    // A variable that is set but empty gives "", and only an unset one gives nullopt. The display
    // checks depend on telling such values apart from useful ones.
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_PROBE"), "");
    umgebungSetzen("QUENDREL_PROBE", std::nullopt);
    EXPECT_EQ(system_.umgebungsVariable("QUENDREL_PROBE"), std::nullopt);
    EXPECT_EQ(system_.umgebungsVariable(""), std::nullopt);

    const std::string vorher = std::filesystem::current_path().string();
    // Deeper than the first buffer the layer tries.
    const std::string tief = in(std::string(200, 'a') + "/" + std::string(200, 'b'));
    ASSERT_TRUE(system_.ordnerAnlegen(tief));
    ASSERT_EQ(::chdir(tief.c_str()), 0);
    const std::string aktuell = system_.aktuellerOrdner();
    // Goes back before comparing, so that a mismatch cannot leave the process in the test's
    // folder.
    ASSERT_EQ(::chdir(vorher.c_str()), 0);
    EXPECT_EQ(aktuell, tief);
}

TEST_F(DateienTest, FehlerAusgebenSchreibtTextUndZeilenende) {
    const std::string pfad = in("stderr");
    const int datei = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(datei, 0);
    // Keeps the real standard error under another descriptor, since dup2() closes what the number
    // referred to before.
    const int gerettet = ::dup(STDERR_FILENO);
    ::dup2(datei, STDERR_FILENO);
    const std::string lang(200000, 'z');
    system_.fehlerAusgeben("Diese Datei enthält keine Serveradresse.");
    system_.fehlerAusgeben(lang);
    ::dup2(gerettet, STDERR_FILENO);
    ::close(gerettet);
    ::close(datei);
    // Each call adds one line end, and the 200000 bytes must arrive complete, however many writes
    // they take.
    EXPECT_EQ(inhaltVon(pfad), "Diese Datei enthält keine Serveradresse.\n" + lang + "\n");
}

TEST(Systemtext, GrundNenntTextUndNummer) {
    // The wording comes from strerror(), and only the number is spelled out: ENOENT is 2 on Linux
    // and EACCES is 13.
    EXPECT_EQ(posix::grund(ENOENT), std::string(std::strerror(ENOENT)) + " (Fehler 2)");
    EXPECT_EQ(posix::systemFehler("/a b", EACCES).text,
              "„/a b“: " + std::string(std::strerror(EACCES)) + " (Fehler 13)");
}

}  // namespace
}  // namespace quendrel::test
