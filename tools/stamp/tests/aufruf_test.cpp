// The command line: what it writes, and that each refusal says why and leaves no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "aufruf.h"
#include "elfbild.h"
#include "ersatzbild_und_ordner.h"
#include "pin.h"
#include "signiert.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::programmbild;
using test::schreiben;
using test::stempeln;

const std::string kPin = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";

class Aufruf : public test::MitOrdner {
protected:
    void SetUp() override {
        MitOrdner::SetUp();
        launcher = (ordner / "Quendrel.exe").string();
        aus = (ordner / "out.exe").string();
        schreiben(launcher, programmbild());
    }

    // Runs the tool; "{L}", "{O}" and "{D}" in an argument stand for LAUNCHER, OUT and the folder.
    int aufrufen(std::vector<std::string> argumente) {
        for (auto& argument : argumente) {
            for (auto [platzhalter, wert] :
                 {std::pair{"{L}", launcher}, {"{O}", aus}, {"{D}", ordner.string()}}) {
                if (auto stelle = argument.find(platzhalter); stelle != argument.npos) {
                    argument.replace(stelle, 3, wert);
                }
            }
        }
        ausgabe.str("");
        fehler.str("");
        return stempelAufruf(argumente, ausgabe, fehler);
    }

    std::string launcher;
    std::string aus;
    std::ostringstream ausgabe;
    std::ostringstream fehler;
};

// A child that writes `inhalt` into the FIFO `pfad` (opening it waits for a reader) and exits;
// one whose reader goes early ends quietly.
pid_t schreiberStarten(const std::string& pfad, const std::string& inhalt) {
    const pid_t kind = ::fork();
    if (kind != 0) return kind;
    ::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(pfad.c_str(), O_WRONLY);
    for (std::size_t k = 0; fd >= 0 && k < inhalt.size();) {
        const ssize_t n = ::write(fd, inhalt.data() + k, inhalt.size() - k);
        if (n <= 0) break;
        k += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

bool warten(pid_t kind) {
    int status = 0;
    return ::waitpid(kind, &status, 0) == kind && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Aufruf, SchreibtGestempeltenLauncher) {
    ASSERT_EQ(aufrufen({"--url", "https://chat.example.org", "--pin", kPin, "{L}", "{O}"}), 0)
        << fehler.str();
    EXPECT_EQ(fehler.str(), "");
    EXPECT_EQ(ausgabe.str(), "");
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://chat.example.org", kPin}));
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe", "out.exe"}));
    // Readable by the web server that hands it out, as any file the service writes.
    EXPECT_NE(fs::status(aus).permissions() & fs::perms::owner_read, fs::perms::none);
}

// Standard output that changes LAUNCHER when the first bytes arrive, as a deploy copying a new
// launcher over it meanwhile would.
class AendertLauncher : public std::stringbuf {
public:
    AendertLauncher(std::string launcher, std::uintmax_t groesse)
        : launcher_(std::move(launcher)), groesse_(groesse) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize n) override {
        if (!geaendert_) fs::resize_file(launcher_, groesse_);
        geaendert_ = true;
        return std::stringbuf::xsputn(bytes, n);
    }

private:
    std::string launcher_;
    std::uintmax_t groesse_;
    bool geaendert_ = false;
};

TEST_F(Aufruf, StromMeldetEinenLauncherDerSichAendert) {
    for (const auto& [groesse, meldung] :
         {std::pair{100, "it ends at byte 100, shorter than when it was opened"},
          {600, "it ends at byte 600, longer than when it was opened"}}) {
        schreiben(launcher, programmbild());
        AendertLauncher puffer(launcher, groesse);
        std::ostream strom(&puffer);
        fehler.str("");
        EXPECT_EQ(stempelAufruf({"--url", "https://a.example", launcher, "-"}, strom, fehler), 2);
        EXPECT_EQ(fehler.str(),
                  "quendrel-stamp: cannot read LAUNCHER " + launcher + ": " + meldung + "\n");
    }
}

TEST_F(Aufruf, OptionenInBeliebigerFolge) {
    ASSERT_EQ(aufrufen({"{L}", "--url", "https://a.example", "{O}"}), 0) << fehler.str();
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://a.example", ""}));
}

TEST_F(Aufruf, StandardAusgabe) {
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "{L}", "-"}), 0) << fehler.str();
    EXPECT_EQ(ausgabe.str(), programmbild() + *endBlock(Ziel{"https://a.example", ""}));
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));
}

TEST_F(Aufruf, StempeltAuchAnOrtUndStelle) {
    ASSERT_EQ(aufrufen({"--url", "https://alt.example", "{L}", "{L}"}), 0) << fehler.str();
    ASSERT_EQ(aufrufen({"--url", "https://neu.example", "--pin", kPin, "{L}", "{L}"}), 0)
        << fehler.str();
    EXPECT_EQ(lesen(launcher), programmbild() + *endBlock(Ziel{"https://neu.example", kPin}));
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));
}

TEST_F(Aufruf, OutNamenJederErlaubtenLaenge) {
    aus = (ordner / std::string(255, 'n')).string();
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "{L}", "{O}"}), 0) << fehler.str();
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://a.example", ""}));
    // And in place, where the temporary file stands beside a name of that length.
    ASSERT_EQ(aufrufen({"--url", "https://b.example", "{O}", "{O}"}), 0) << fehler.str();
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://b.example", ""}));
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe", std::string(255, 'n')}));
}

TEST_F(Aufruf, BehaeltDieRechteDesErsetztenOut) {
    schreiben(aus, "alt");
    fs::permissions(aus, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "{L}", "{O}"}), 0) << fehler.str();
    EXPECT_EQ(fs::status(aus).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://a.example", ""}));
}

struct BesitzFall {
    const char* name;
    uid_t eigentuemer;
    gid_t gruppe;
    mode_t rechte;
    // The user and the groups the tool runs as; root when `alsUid` is 0.
    uid_t alsUid;
    std::vector<gid_t> alsGruppen;
    // What the replaced OUT then has.
    uid_t nachEigentuemer;
    gid_t nachGruppe;
    mode_t nachRechte;
};

void PrintTo(const BesitzFall& fall, std::ostream* os) { *os << fall.name; }

class Besitz : public Aufruf, public ::testing::WithParamInterface<BesitzFall> {};

// A service that stamps as root into files its web server reads as another user, and one that
// stamps as an ordinary user into files it may replace but not give away.
TEST_P(Besitz, ErsetztesOutBehaeltEigentuemerGruppeUndRechte) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const auto& fall = GetParam();
    // A folder the other user may write in, under one it may pass through.
    fs::permissions(ordner, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(launcher, fs::perms::owner_read | fs::perms::others_read);
    const fs::path downloads = ordner / "downloads";
    fs::create_directory(downloads);
    ASSERT_EQ(::chown(downloads.c_str(), fall.alsUid, 0), 0);
    aus = (downloads / "Quendrel.exe").string();
    schreiben(aus, "alt");
    ASSERT_EQ(::chown(aus.c_str(), fall.eigentuemer, fall.gruppe), 0);
    ASSERT_EQ(::chmod(aus.c_str(), fall.rechte), 0);

    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (fall.alsUid != 0 && (::setgroups(fall.alsGruppen.size(), fall.alsGruppen.data()) != 0 ||
                                 ::setresgid(fall.alsUid, fall.alsUid, fall.alsUid) != 0 ||
                                 ::setresuid(fall.alsUid, fall.alsUid, fall.alsUid) != 0)) {
            ::_exit(99);
        }
        std::ostringstream a, f;
        ::_exit(stempelAufruf({"--url", "https://a.example", launcher, aus}, a, f));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    struct stat nachher {};
    ASSERT_EQ(::stat(aus.c_str(), &nachher), 0);
    EXPECT_EQ(nachher.st_uid, fall.nachEigentuemer);
    EXPECT_EQ(nachher.st_gid, fall.nachGruppe);
    EXPECT_EQ(nachher.st_mode & 07777, fall.nachRechte) << std::oct << (nachher.st_mode & 07777);
    EXPECT_EQ(lesen(aus), programmbild() + *endBlock(Ziel{"https://a.example", ""}));
}

constexpr uid_t kWwwData = 33;
constexpr uid_t kNobody = 65534;

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Besitz,
    ::testing::Values(
        BesitzFall{
            "rootFuerDenWebserver", kWwwData, kWwwData, 0640, 0, {}, kWwwData, kWwwData, 0640},
        BesitzFall{"rootMitSetIdBits", kNobody, kWwwData, 06750, 0, {}, kNobody, kWwwData, 06750},
        // An ordinary user keeps a group it belongs to, and the set-group-ID bit with it.
        BesitzFall{"nutzerInDerGruppe",
                   kWwwData,
                   kWwwData,
                   06750,
                   kNobody,
                   {kWwwData},
                   kNobody,
                   kWwwData,
                   02750},
        // Neither owner nor group may be given: both set-id bits go, the permission bits stay.
        BesitzFall{
            "nutzerOhneGruppe", kWwwData, kWwwData, 06754, kNobody, {}, kNobody, kNobody, 0754}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aufruf, LauncherMitLuecken) {
    // A sparse launcher: data, a hole, data, a hole up to the end. The copy holds the same bytes.
    schreiben(launcher, programmbild());
    {
        std::fstream datei(launcher, std::ios::in | std::ios::out | std::ios::binary);
        datei.seekp(3 << 20);
        datei << "mitten";
    }
    fs::resize_file(launcher, 5 << 20);
    const std::string vorher = lesen(launcher);
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "{L}", "{O}"}), 0) << fehler.str();
    EXPECT_TRUE(lesen(aus) == vorher + *endBlock(Ziel{"https://a.example", ""}));
}

TEST_F(Aufruf, AbgeschnittenerLauncher) {
    const std::string bild = test::signiertesBild({test::eintrag(test::pkcs7(1501))});
    schreiben(launcher, bild.substr(0, 0x300));
    EXPECT_EQ(aufrufen({"--url", "https://a.example", "{L}", "{O}"}), 2);
    EXPECT_NE(fehler.str().find("LAUNCHER " + launcher +
                                " is an incomplete Windows program image: "
                                "the file ends at byte 768, within the raw data of section 1"),
              std::string::npos)
        << fehler.str();
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));
    EXPECT_EQ(aufrufen({"--show", "{L}"}), 1);
    EXPECT_TRUE(
        ausgabe.str().starts_with("no complete launcher: an incomplete Windows program image: "))
        << ausgabe.str();
}

TEST_F(Aufruf, LinuxLauncherAngehaengtUndNeuGestempelt) {
    const std::string bild = test::elfbild();
    schreiben(launcher, bild);
    ASSERT_EQ(aufrufen({"--url", "https://alt.example/lang/lang/lang", "{L}", "{O}"}), 0)
        << fehler.str();
    EXPECT_EQ(lesen(aus), bild + *endBlock(Ziel{"https://alt.example/lang/lang/lang", ""}));
    ASSERT_EQ(aufrufen({"--url", "https://neu.example", "--pin", kPin, "{O}", "{O}"}), 0)
        << fehler.str();
    EXPECT_EQ(lesen(aus), bild + *endBlock(Ziel{"https://neu.example", kPin}));
    ASSERT_EQ(aufrufen({"--show", "{O}"}), 0);
    EXPECT_EQ(ausgabe.str(),
              "url: \"https://neu.example\"\npin: \"" + kPin + "\"\nservice keys: none\n");
}

TEST_F(Aufruf, AbgeschnittenerLinuxLauncher) {
    schreiben(launcher, test::elfbild().substr(0, 0x1F0));
    EXPECT_EQ(aufrufen({"--url", "https://a.example", "{L}", "{O}"}), 2);
    EXPECT_EQ(fehler.str(), "quendrel-stamp: LAUNCHER " + launcher +
                                " is an incomplete Linux program image: the file ends at byte "
                                "496, within segment 0 (bytes 0 to 512)\n");
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));
    EXPECT_EQ(aufrufen({"--show", "{L}"}), 1);
    EXPECT_EQ(ausgabe.str(),
              "no complete launcher: an incomplete Linux program image: the file ends at byte "
              "496, within segment 0 (bytes 0 to 512)\n");
}

struct RechteFall {
    const char* name;
    bool elf;                        // an ELF launcher, else a Windows one
    mode_t launcher;                 // its permission bits
    std::optional<mode_t> altesOut;  // OUT's, when it exists already
    mode_t erwartet;                 // OUT's afterwards, under the umask 022
};

void PrintTo(const RechteFall& fall, std::ostream* os) { *os << fall.name; }

class Rechte : public Aufruf, public ::testing::WithParamInterface<RechteFall> {};

TEST_P(Rechte, EinNeuesOutBehaeltDieAusfuehrbarkeitEinesLinuxLaunchers) {
    const auto& fall = GetParam();
    const std::string bild = fall.elf ? test::elfbild() : programmbild();
    schreiben(launcher, bild);
    ASSERT_EQ(::chmod(launcher.c_str(), fall.launcher), 0);
    if (fall.altesOut) {
        schreiben(aus, "alt");
        ASSERT_EQ(::chmod(aus.c_str(), *fall.altesOut), 0);
    }
    const mode_t maske = ::umask(022);
    const int status = aufrufen({"--url", "https://a.example", "{L}", "{O}"});
    ::umask(maske);
    ASSERT_EQ(status, 0) << fehler.str();
    struct stat status_ {};
    ASSERT_EQ(::stat(aus.c_str(), &status_), 0);
    EXPECT_EQ(status_.st_mode & 07777, fall.erwartet);
    EXPECT_EQ(lesen(aus), bild + *endBlock(Ziel{"https://a.example", ""}));
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Rechte,
    ::testing::Values(RechteFall{"linuxAusfuehrbar", true, 0755, std::nullopt, 0755},
                      RechteFall{"linuxNurFuerDenEigentuemer", true, 0700, std::nullopt, 0744},
                      RechteFall{"linuxNichtAusfuehrbar", true, 0644, std::nullopt, 0644},
                      RechteFall{"linuxAllesUnterDerMaske", true, 0777, std::nullopt, 0755},
                      // A replaced OUT keeps its own bits, as for a Windows launcher.
                      RechteFall{"linuxErsetztesOut", true, 0755, 0600, 0600},
                      RechteFall{"windowsAusfuehrbar", false, 0755, std::nullopt, 0644}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aufruf, LauncherKeineRegulaereDatei) {
    const std::string fifo = (ordner / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(aufrufen({"--url", "https://a.example", "{D}/fifo", "{O}"}), 2);
    EXPECT_NE(fehler.str().find("LAUNCHER " + fifo + " is a FIFO, not a regular file"),
              std::string::npos)
        << fehler.str();
    EXPECT_EQ(aufrufen({"--show", "{D}/fifo"}), 2);
    EXPECT_NE(fehler.str().find("FILE " + fifo + " is a FIFO"), std::string::npos) << fehler.str();
}

TEST_F(Aufruf, PinAusZertifikatsdatei) {
    ASSERT_EQ(std::system(("cd '" + ordner.string() +
                           "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                           " -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=localhost"
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "--pin-from", "{D}/cert.pem", "{L}", "{O}"}),
              0)
        << fehler.str();
    const auto gestempelt = lesen(aus);
    Ziel gelesen;
    ASSERT_TRUE(jsonLesen(*endBlockFinden(gestempelt), gelesen));
    EXPECT_EQ(gelesen.Pin.size(), 44u);
    EXPECT_TRUE(pinPruefen(gelesen.Pin)) << gelesen.Pin;

    // The same certificate through a FIFO whose writer comes and goes, as `<(openssl ...)` does.
    const std::string fifo = (ordner / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t schreiber = schreiberStarten(fifo, lesen(ordner / "cert.pem"));
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "--pin-from", fifo, "{L}", "{O}"}), 0)
        << fehler.str();
    ASSERT_TRUE(warten(schreiber));
    EXPECT_EQ(lesen(aus), gestempelt);
}

struct SchluesselFall {
    const char* name;
    std::string pfad;  // "{D}" is the test's folder
    const char* grund;
};

void PrintTo(const SchluesselFall& fall, std::ostream* os) { *os << fall.name; }

class Schluesseldatei : public Aufruf, public ::testing::WithParamInterface<SchluesselFall> {
protected:
    void SetUp() override {
        Aufruf::SetUp();
        // Sparse, so the test costs no disk: one byte over the limit, and the limit itself.
        fs::resize_file((schreiben(ordner / "gross.pem", ""), ordner / "gross.pem"), (1 << 20) + 1);
        fs::resize_file((schreiben(ordner / "grenze.pem", ""), ordner / "grenze.pem"), 1 << 20);
        ASSERT_EQ(::mkfifo((ordner / "rohr").c_str(), 0600), 0);
    }
};

// A zero device would be read until memory runs out, a huge file as well.
TEST_P(Schluesseldatei, NurKleineDateienUndRohre) {
    std::string pfad = GetParam().pfad;
    if (pfad.starts_with("{D}")) pfad.replace(0, 3, ordner.string());
    // A writer that sends more than any key file holds, and stops when the tool stops reading.
    const pid_t schreiber = schreiberStarten((ordner / "rohr").string(), std::string(3 << 20, 'A'));
    EXPECT_EQ(aufrufen({"--url", "https://a.example", "--pin-from", pfad, "{L}", "{O}"}), 2);
    EXPECT_NE(fehler.str().find(GetParam().grund), std::string::npos) << fehler.str();
    EXPECT_EQ(dateinamen().count("out.exe"), 0u);
    // A writer the tool never opened would wait for a reader forever.
    ::kill(schreiber, SIGKILL);
    warten(schreiber);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Schluesseldatei,
    ::testing::Values(
        SchluesselFall{"nullGeraet", "/dev/zero",
                       "key file /dev/zero is a device, not a regular "
                       "file or a pipe"},
        SchluesselFall{"ordner", "{D}", "is a folder, not a regular file or a pipe"},
        SchluesselFall{"grosseDatei", "{D}/gross.pem", "is larger than 1048576 bytes"},
        SchluesselFall{"langesRohr", "{D}/rohr", "holds more than 1048576 bytes"},
        // At the limit the file is read, and then found to hold no key.
        SchluesselFall{"dateiAnDerGrenze", "{D}/grenze.pem", "unreadable key material"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aufruf, HilfeNenntAlles) {
    ASSERT_EQ(aufrufen({"--help"}), 0);
    for (const char* wort : {"--url",
                             "--pin",
                             "--pin-from",
                             "LAUNCHER",
                             "OUT",
                             "\"-\"",
                             "4096",
                             "#QAVR-ZIEL#",
                             "SubjectPublicKeyInfo",
                             "--show",
                             "certificate table",
                             "65535",
                             "regular file",
                             "incomplete",
                             "SIGTERM",
                             "no complete launcher",
                             "permission bits",
                             "exit status 2",
                             "owner, group and mode",
                             "1 MiB",
                             "0x7f",
                             "invisible",
                             "--sign-key",
                             "--signature",
                             "--print-message",
                             "QUENDREL-ZIEL-1",
                             "\"sig\"",
                             "service keys:",
                             "prime256v1"}) {
        EXPECT_NE(ausgabe.str().find(wort), std::string::npos) << wort;
    }
    EXPECT_EQ(fehler.str(), "");
}

struct Ablehnung {
    const char* name;
    std::vector<std::string> argumente;
    std::string grund;  // a part of the message that names the problem
};

void PrintTo(const Ablehnung& fall, std::ostream* os) { *os << fall.name; }

class Ablehnungen : public Aufruf, public ::testing::WithParamInterface<Ablehnung> {
protected:
    void SetUp() override {
        Aufruf::SetUp();
        schreiben(ordner / "kein.exe", std::string(600, 'x'));
        schreiben(ordner / "ohne-pe.exe", programmbild().replace(0x80, 2, "NE"));
        schreiben(ordner / "muell.pem",
                  "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
        const std::string signiert = test::signiertesBild({test::eintrag(test::pkcs7(1501))});
        schreiben(ordner / "angehaengt.exe", signiert + *endBlock(Ziel{"https://a.example", ""}));
        std::string kaputt = signiert;
        leSchreiben(kaputt, test::kTabelle, 4);
        schreiben(ordner / "kaputt.exe", kaputt);
        schreiben(ordner / "elf32", test::mitWert(test::elfbild(), 4, 1, 1));
        schreiben(ordner / "elf-kaputt", test::mitWert(test::elfbild(), 54, 32, 2));
    }
};

TEST_P(Ablehnungen, EineZeileKeinOutKeinRest) {
    const auto vorher = dateinamen();
    EXPECT_NE(aufrufen(GetParam().argumente), 0);
    const std::string meldung = fehler.str();
    EXPECT_TRUE(meldung.starts_with("quendrel-stamp: ")) << meldung;
    EXPECT_EQ(meldung.find('\n'), meldung.size() - 1) << meldung;
    EXPECT_NE(meldung.find(GetParam().grund), std::string::npos) << meldung;
    EXPECT_EQ(ausgabe.str(), "");
    EXPECT_EQ(dateinamen(), vorher);  // no OUT and no temporary file
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Ablehnungen,
    ::testing::Values(
        Ablehnung{"ohneUrl", {"{L}", "{O}"}, "--url is missing"},
        Ablehnung{"leereUrl", {"--url", "", "{L}", "{O}"}, "URL is empty"},
        Ablehnung{"urlOhneWert", {"{L}", "{O}", "--url"}, "--url needs a value"},
        Ablehnung{"urlZweimal", {"--url", "a", "--url", "b", "{L}", "{O}"}, "--url given twice"},
        Ablehnung{"urlMitSchraegstrichAmEnde",
                  {"--url", "https://a.example/", "{L}", "{O}"},
                  "ends in \"/\""},
        Ablehnung{
            "urlMitAbfrage", {"--url", "https://a.example/?x", "{L}", "{O}"}, "query or fragment"},
        Ablehnung{"httpMitPinDatei",
                  {"--url", "http://a.example", "--pin-from", "{D}/muell.pem", "{L}", "{O}"},
                  "a pin needs https"},
        Ablehnung{"urlKeinUtf8", {"--url", "https://a.example/\xC3", "{L}", "{O}"}, "UTF-8"},
        Ablehnung{"beidePinOptionen",
                  {"--url", "https://u.example", "--pin", kPin, "--pin-from", "{D}/muell.pem",
                   "{L}", "{O}"},
                  "exclude each other"},
        Ablehnung{"pinFalsch",
                  {"--url", "https://u.example", "--pin", "abc", "{L}", "{O}"},
                  "malformed pin"},
        Ablehnung{
            "pinZuKurz",
            {"--url", "https://u.example", "--pin", "2jmj7l5rSw0yVb/vlWAYkK/YBwk=", "{L}", "{O}"},
            "decodes to 20 bytes"},
        Ablehnung{"pinDateiFehlt",
                  {"--url", "https://u.example", "--pin-from", "{D}/fehlt.pem", "{L}", "{O}"},
                  "cannot open key file"},
        Ablehnung{"pinDateiUnlesbar",
                  {"--url", "https://u.example", "--pin-from", "{D}/muell.pem", "{L}", "{O}"},
                  "unreadable key material"},
        Ablehnung{"launcherFehlt",
                  {"--url", "https://u.example", "{D}/fehlt.exe", "{O}"},
                  "cannot open LAUNCHER"},
        Ablehnung{"launcherKeinProgramm",
                  {"--url", "https://u.example", "{D}/kein.exe", "{O}"},
                  "no MZ header"},
        Ablehnung{"launcherOhnePeSignatur",
                  {"--url", "https://u.example", "{D}/ohne-pe.exe", "{O}"},
                  "no PE signature"},
        Ablehnung{"launcherLinux32Bit",
                  {"--url", "https://u.example", "{D}/elf32", "{O}"},
                  "is not a Linux program image for x86-64 (ELF class 1: a 32-bit program)"},
        Ablehnung{"launcherLinuxBeschaedigt",
                  {"--url", "https://u.example", "{D}/elf-kaputt", "{O}"},
                  "is a damaged Linux program image: e_phentsize is 32"},
        Ablehnung{"signiertBlockHinterDerTabelle",
                  {"--url", "https://u.example", "{D}/angehaengt.exe", "{O}"},
                  "not at the end of the file"},
        Ablehnung{"signiertKaputteTabelle",
                  {"--url", "https://u.example", "{D}/kaputt.exe", "{O}"},
                  "damaged certificate table"},
        Ablehnung{"zeigenMitUrl", {"--show", "{L}", "--url", "u"}, "--show takes only FILE"},
        Ablehnung{
            "zeigenMitSignatur", {"--show", "{L}", "--signature", "x"}, "--show takes only FILE"},
        Ablehnung{"nachrichtOhneUrl", {"--print-message"}, "--url is missing"},
        Ablehnung{"nachrichtMitFalscherUrl",
                  {"--url", "https://a.example/?x", "--print-message"},
                  "query or fragment"},
        Ablehnung{"nachrichtHttpMitPin",
                  {"--url", "http://a.example", "--pin", kPin, "--print-message"},
                  "a pin needs https"},
        Ablehnung{"nachrichtMitFalschemPin",
                  {"--url", "https://a.example", "--pin", "abc", "--print-message"},
                  "malformed pin"},
        Ablehnung{"nachrichtMitDateien",
                  {"--url", "https://a.example", "--print-message", "{L}", "{O}"},
                  "--print-message takes only --url and a pin option"},
        Ablehnung{"nachrichtMitSignatur",
                  {"--url", "https://a.example", "--print-message", "--sign-key", "{L}"},
                  "--print-message takes only --url and a pin option"},
        Ablehnung{"zeigenMitZweiterDatei", {"--show", "{L}", "{O}"}, "--show takes only FILE"},
        Ablehnung{"zeigenOhneDatei", {"--show"}, "--show needs a value"},
        Ablehnung{"zeigenDateiFehlt", {"--show", "{D}/fehlt.exe"}, "cannot open FILE"},
        Ablehnung{"blockZuLang",
                  {"--url", "https://a.example/" + std::string(4096, 'a'), "{L}", "{O}"},
                  "too long"},
        Ablehnung{"ohneOut", {"--url", "https://u.example", "{L}"}, "expected LAUNCHER and OUT"},
        Ablehnung{"dreiDateien",
                  {"--url", "https://u.example", "{L}", "{O}", "{O}"},
                  "expected LAUNCHER and OUT"},
        Ablehnung{"unbekannteOption",
                  {"--url", "https://u.example", "--pins", kPin, "{L}", "{O}"},
                  "unknown option --pins"},
        Ablehnung{"outOrdnerFehlt",
                  {"--url", "https://u.example", "{L}", "{D}/fehlt/out.exe"},
                  "temporary file"},
        // The launcher's fault is named first, though OUT's folder is missing as well.
        Ablehnung{"signiertKaputtOutOrdnerFehlt",
                  {"--url", "https://u.example", "{D}/kaputt.exe", "{D}/fehlt/out.exe"},
                  "damaged certificate table"},
        Ablehnung{"outIstOrdner",
                  {"--url", "https://u.example", "{L}", "{D}"},
                  "is a folder, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aufruf, AblehnungSteuertDasTerminalNicht) {
    // A file name is anyone's bytes: an escape sequence, a C1 control, an override.
    EXPECT_EQ(aufrufen({"--show",
                        "{D}/a\x1b[2J\xC2\x9B"
                        "b\xE2\x80\xAE"
                        "exe.txt"}),
              2);
    EXPECT_EQ(fehler.str(), "quendrel-stamp: cannot open FILE " + ordner.string() +
                                "/a?[2J?b?exe.txt: No such file or directory\n");
}

TEST_F(Aufruf, AblehnungLaesstVorhandenesOutUnberuehrt) {
    schreiben(aus, "alt");
    EXPECT_NE(aufrufen({"--url", "https://u.example", "--pin", "abc", "{L}", "{O}"}), 0);
    EXPECT_EQ(lesen(aus), "alt");
}

TEST_F(Aufruf, AblehnungLaesstSigniertenLauncherUnberuehrt) {
    std::string kaputt = test::signiertesBild({test::eintrag(test::pkcs7(1501))});
    kaputt.back() = 'x';  // foreign bytes in the padding
    schreiben(launcher, kaputt);
    EXPECT_EQ(aufrufen({"--url", "https://u.example", "{L}", "{L}"}), 2);
    EXPECT_NE(fehler.str().find("unknown bytes follow the signature"), std::string::npos)
        << fehler.str();
    EXPECT_EQ(lesen(launcher), kaputt);
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));
}

TEST_F(Aufruf, SigniertAnOrtUndStelleNeuGestempelt) {
    const std::string signiert = test::signiertesBild({test::eintrag(test::pkcs7(1501))});
    schreiben(launcher, signiert);
    ASSERT_EQ(aufrufen({"--url", "https://alt.example/lang/lang/lang", "{L}", "{L}"}), 0)
        << fehler.str();
    ASSERT_EQ(aufrufen({"--url", "https://neu.example", "--pin", kPin, "{L}", "{L}"}), 0)
        << fehler.str();
    EXPECT_EQ(lesen(launcher), *stempeln(signiert, Ziel{"https://neu.example", kPin}));
    ASSERT_EQ(aufrufen({"--show", "{L}"}), 0);
    EXPECT_EQ(ausgabe.str(),
              "url: \"https://neu.example\"\npin: \"" + kPin + "\"\nservice keys: none\n");
}

struct ZeigeFall {
    const char* name;
    std::string datei;
    int status;
    std::string ausgabe;
};

void PrintTo(const ZeigeFall& fall, std::ostream* os) { *os << fall.name; }

class Zeigen : public Aufruf, public ::testing::WithParamInterface<ZeigeFall> {};

TEST_P(Zeigen, WasDerLauncherLiest) {
    schreiben(launcher, GetParam().datei);
    EXPECT_EQ(aufrufen({"--show", "{L}"}), GetParam().status);
    EXPECT_EQ(ausgabe.str(), GetParam().ausgabe);
    EXPECT_EQ(fehler.str(), "");
}

std::string block(const std::string& json) { return "\n#QAVR-ZIEL#" + json + "#QAVR-ENDE#\n"; }

const std::string kUebergangen =
    "no usable tail block: the launcher passes it over, as its URL is no web address (http:// or "
    "https://, a host, no control character), and looks for a server.json instead\n";
const std::string kGegen = "against the stamping rules: ";

const std::string kOhneSchluessel = "service keys: none\n";

const std::string kKeinBlock =
    "no usable tail block: no start marker #QAVR-ZIEL# in the last 4096 bytes\n";

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Zeigen,
    ::testing::Values(
        ZeigeFall{"signiertGestempelt",
                  *stempeln(test::signiertesBild({test::eintrag(test::pkcs7(1501))}),
                            Ziel{"https://chat.example.org", kPin}),
                  0,
                  "url: \"https://chat.example.org\"\npin: \"" + kPin + "\"\n" + kOhneSchluessel},
        ZeigeFall{"ohnePin", programmbild() + block(R"({"url":"https://a.example"})"), 0,
                  "url: \"https://a.example\"\npin: \"\"\n" + kOhneSchluessel},
        ZeigeFall{"grossGeschrieben",
                  programmbild() + block(R"({"URL":"https://a.example","Pin":")" + kPin + "\"}"), 0,
                  "url: \"https://a.example\"\npin: \"" + kPin + "\"\n" + kOhneSchluessel},
        // Shown escaped, so that nothing in a block can steer the operator's terminal.
        ZeigeFall{"bidiImPfad",
                  programmbild() + block("{\"url\":\"https://a.example/\xE2\x80\xAEgpj.exe\"}"), 0,
                  "url: \"https://a.example/\\u202egpj.exe\"\npin: \"\"\n" + kOhneSchluessel},
        ZeigeFall{
            "zeilenbruchSichtbar",
            programmbild() + block(R"({"url":"https://a.example/#x\n\u2028\"\\"})"), 1,
            "url: \"https://a.example/#x\\n\\u2028\\\"\\\\\"\npin: \"\"\n" + kUebergangen + kGegen +
                "the URL \"https://a.example/#x\\n\\u2028\\\"\\\\\" holds a query or fragment (\"#\"), where the launcher's \"/app\" would land\n" +
                kOhneSchluessel},
        // Edited by hand: the launcher passes it over, and the tool would never have written it.
        ZeigeFall{"dateiAdresse",
                  programmbild() + block(R"({"url":"file:///C:/Users/ana/x.exe#"})"), 1,
                  "url: \"file:///C:/Users/ana/x.exe#\"\npin: \"\"\n" + kUebergangen + kGegen +
                      "the URL \"file:///C:/Users/ana/x.exe#\" holds a query or fragment (\"#\"), "
                      "where the launcher's \"/app\" would land\n" +
                      kOhneSchluessel},
        // The launcher opens these, but no browser goes where the operator thinks.
        ZeigeFall{"andereIpv4Schreibweise",
                  programmbild() + block(R"({"url":"https://0x7f.0.0.1"})"), 1,
                  "url: \"https://0x7f.0.0.1\"\npin: \"\"\nthe launcher opens "
                  "\"https://0x7f.0.0.1/app\"\n" +
                      kGegen +
                      "the URL \"https://0x7f.0.0.1\" is refused: its host \"0x7f.0.0.1\" ends in "
                      "a number, so browsers read it as an IPv4 address, and it is no IPv4 "
                      "address in the one form accepted (four decimal numbers from 0 to 255, "
                      "without leading zeros)\n" +
                      kOhneSchluessel},
        ZeigeFall{"bidiImHost",
                  programmbild() + block("{\"url\":\"https://a\xE2\x80\xAE"
                                         "b.example\"}"),
                  1,
                  "url: \"https://a\\u202eb.example\"\npin: \"\"\nthe launcher opens "
                  "\"https://a\\u202eb.example/app\"\n" +
                      kGegen +
                      "the URL \"https://a\\u202eb.example\" is refused: its host "
                      "\"a\\u202eb.example\" holds U+202E, a character IDNA disallows in a "
                      "host name, so the browser refuses the address\n" +
                      kOhneSchluessel},
        // Every part of every line escaped, the port's text as well.
        ZeigeFall{"steuerzeichenImPort",
                  programmbild() + block("{\"url\":\"https://a.example:\xE2\x80\xAE"
                                         "1\xEF\xBB\xBF\"}"),
                  1,
                  "url: \"https://a.example:\\u202e1\\ufeff\"\npin: \"\"\nthe launcher opens "
                  "\"https://a.example:\\u202e1\\ufeff/app\"\n" +
                      kGegen +
                      "the URL \"https://a.example:\\u202e1\\ufeff\" is refused: its port "
                      "\"\\u202e1\\ufeff\" is not a number\n" +
                      kOhneSchluessel},
        // Each rule broken, one line each.
        ZeigeFall{"httpMitFalschemPin",
                  programmbild() + block(R"({"pin":"p","url":"http://a.example"})"), 1,
                  "url: \"http://a.example\"\npin: \"p\"\nthe launcher opens "
                  "\"http://a.example/app\"\n" +
                      kGegen +
                      "the URL \"http://a.example\" is refused: a pin needs https: it "
                      "means nothing without TLS\n" +
                      kGegen + "malformed pin: not canonical padded Base64\n" + kOhneSchluessel},
        ZeigeFall{"ungestempelt", programmbild(), 1, kKeinBlock + kOhneSchluessel},
        ZeigeFall{"linuxGestempelt",
                  *stempeln(test::elfbild(), Ziel{"https://chat.example.org", kPin}), 0,
                  "url: \"https://chat.example.org\"\npin: \"" + kPin + "\"\n" + kOhneSchluessel},
        ZeigeFall{"linuxUngestempelt", test::elfbild(), 1, kKeinBlock + kOhneSchluessel},
        ZeigeFall{"linuxAbgeschnitten", test::elfbild().substr(0, test::kShoff), 1,
                  "no complete launcher: an incomplete Linux program image: the file ends at "
                  "byte 576, within the section header table (bytes 576 to 832)\n"},
        // A section's name is the file's bytes: a terminal sees it escaped.
        ZeigeFall{"abschnittsnameMitSteuerzeichen",
                  [] {
                      std::string bild = test::signiertesBild({});
                      bild.replace(test::kAbschnittstabelle, 8, "\n\x1b[2J\xE2\x80\xAE");
                      leSchreiben(bild, test::kAbschnittstabelle + 16, 0x10000);
                      return bild;
                  }(),
                  1,
                  "no complete launcher: an incomplete Windows program image: the file ends at "
                  "byte 1024, within the raw data of section 1 \"\\n\\u001b[2J\\u202e\" (bytes 512 "
                  "to 66048)\n"},
        ZeigeFall{"leereDatei", "", 1,
                  "no complete launcher: neither a Windows nor a Linux program image (no MZ "
                  "header, no ELF magic)\n"},
        ZeigeFall{"ausserhalbDesFensters",
                  programmbild() + block(R"({"url":"u"})") + std::string(4096 - 12, 'x'), 1,
                  kKeinBlock + kOhneSchluessel},
        ZeigeFall{
            "ohneEndMarke", programmbild() + "\n#QAVR-ZIEL#{\"url\":\"u\"}\n", 1,
            "no usable tail block: no end marker after the last start marker in the last 4096 bytes\n" +
                kOhneSchluessel},
        ZeigeFall{"spaeterUnbrauchbar", programmbild() + block(R"({"url":"u"})") + block("{}"), 1,
                  "no usable tail block: the block holds no URL\n" + kOhneSchluessel},
        ZeigeFall{
            "keinJson", programmbild() + block(R"({"url":"u",})"), 1,
            "no usable tail block: the block's content is not a JSON object with text values: \"{\\\"url\\\":\\\"u\\\",}\"\n" +
                kOhneSchluessel},
        ZeigeFall{
            "falscherTyp", programmbild() + block(R"({"url":"u","pin":1})"), 1,
            "no usable tail block: the block's content is not a JSON object with text values: \"{\\\"url\\\":\\\"u\\\",\\\"pin\\\":1}\"\n" +
                kOhneSchluessel}),
    [](const auto& info) { return std::string(info.param.name); });

// The built program itself: exit status and the two real streams.
class Programm : public Aufruf {
protected:
    int starten(const std::string& argumente) {
        const std::string befehl = std::string("'") + QUENDREL_STAMP_PROGRAMM + "' " + argumente +
                                   " >'" + (ordner / "stdout").string() + "' 2>'" +
                                   (ordner / "stderr").string() + "'";
        const int status = std::system(befehl.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string strom(const char* name) { return lesen(ordner / name); }
};

TEST_F(Programm, SchreibtAufStandardAusgabe) {
    ASSERT_EQ(starten("--url https://a.example --pin '" + kPin + "' '" + launcher + "' -"), 0)
        << strom("stderr");
    EXPECT_EQ(strom("stdout"), programmbild() + *endBlock(Ziel{"https://a.example", kPin}));
    EXPECT_EQ(strom("stderr"), "");
}

TEST_F(Programm, AblehnungMitStatusUndMeldung) {
    EXPECT_NE(starten("--url https://a.example '" + ordner.string() + "/fehlt.exe' '" + aus + "'"),
              0);
    EXPECT_EQ(strom("stdout"), "");
    const std::string meldung = strom("stderr");
    EXPECT_TRUE(meldung.starts_with("quendrel-stamp: cannot open LAUNCHER")) << meldung;
    EXPECT_EQ(meldung.find('\n'), meldung.size() - 1) << meldung;
    EXPECT_FALSE(fs::exists(aus));
}

TEST_F(Programm, GestempeltesLinuxProgrammLaeuftUndLiestSeinenBlock) {
    // The tool's own program is a real Linux one: stamped, it still runs, and reads itself.
    const std::string kopie = (ordner / "quendrel-stamp").string();
    ASSERT_EQ(starten("--url https://a.example --pin '" + kPin + "' '" + QUENDREL_STAMP_PROGRAMM +
                      "' '" + kopie + "'"),
              0)
        << strom("stderr");
    EXPECT_EQ(lesen(kopie),
              lesen(QUENDREL_STAMP_PROGRAMM) + *endBlock(Ziel{"https://a.example", kPin}));
    const std::string befehl =
        "'" + kopie + "' --show '" + kopie + "' >'" + (ordner / "stdout").string() + "' 2>&1";
    const int status = std::system(befehl.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strom("stdout");
    EXPECT_EQ(strom("stdout"),
              "url: \"https://a.example\"\npin: \"" + kPin + "\"\nservice keys: none\n");
}

TEST_F(Programm, Hilfe) {
    EXPECT_EQ(starten("--help"), 0);
    EXPECT_TRUE(strom("stdout").starts_with("Usage: quendrel-stamp")) << strom("stdout");
}

}  // namespace
}  // namespace quendrel::stempel
