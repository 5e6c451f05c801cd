// OUT's temporary file: unnamed where the file system allows, else short-named; removed by an
// end signal, by a failure, and never left behind by a run that ends well.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "datei.h"
#include "ersatzbild_und_ordner.h"

namespace quendrel::stempel {
namespace {

using test::lesen;
using test::schreiben;

class Temporaer : public test::MitOrdner {
protected:
    std::string aus() const { return (ordner / "out.exe").string(); }

    // OUT written from `inhalt` through a temporary file.
    void schreibeUeber(Ausgabedatei& datei, const std::string& inhalt) {
        schreiben(ordner / "quelle", inhalt);
        auto quelle = DateiQuelle::oeffnen((ordner / "quelle").string(), "LAUNCHER");
        ASSERT_TRUE(quelle) << quelle.fehler();
        Plan plan;
        plan.bereich(0, inhalt.size());
        ASSERT_TRUE(datei.schreiben(plan, *quelle));
        std::filesystem::remove(ordner / "quelle");
    }
};

TEST_F(Temporaer, OhneNamenWoDasDateisystemEsErlaubt) {
    // NFS, some FUSE mounts and older overlayfs have no unnamed files; without /proc one cannot
    // be linked into place.
    const int probe = ::open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << systemFehler("no O_TMPFILE in " + ordner.string(), errno).text;
    ::close(probe);
    if (::access("/proc/self/fd", X_OK) != 0) GTEST_SKIP() << "no /proc/self/fd";

    auto datei = Ausgabedatei::anlegen(aus());
    ASSERT_TRUE(datei) << datei.fehler();
    Ausgabedatei& ausgabe = *datei;
    EXPECT_EQ(ausgabe.tempName(), "");
    schreibeUeber(ausgabe, "inhalt");
    EXPECT_EQ(dateinamen(), std::set<std::string>{});
    ASSERT_TRUE(ausgabe.ersetzen());
    EXPECT_EQ(lesen(aus()), "inhalt");
    EXPECT_EQ(dateinamen(), std::set<std::string>{"out.exe"});
}

TEST_F(Temporaer, MitKurzemNamenWennNoetig) {
    {
        auto datei = Ausgabedatei::anlegen(aus(), false);
        ASSERT_TRUE(datei) << datei.fehler();
        EXPECT_TRUE(datei->tempName().starts_with(".quendrel-stamp-")) << datei->tempName();
        EXPECT_EQ(datei->tempName().size(), 22u);
        EXPECT_EQ(dateinamen(), std::set<std::string>{datei->tempName()});
    }
    EXPECT_EQ(dateinamen(), std::set<std::string>{});  // never placed: removed

    auto datei = Ausgabedatei::anlegen(aus(), false);
    ASSERT_TRUE(datei);
    Ausgabedatei& ausgabe = *datei;
    schreibeUeber(ausgabe, "inhalt");
    ASSERT_TRUE(ausgabe.ersetzen());
    EXPECT_EQ(lesen(aus()), "inhalt");
    EXPECT_EQ(dateinamen(), std::set<std::string>{"out.exe"});
}

TEST_F(Temporaer, OutWirdZwischendurchEinLink) {
    auto datei = Ausgabedatei::anlegen(aus());
    ASSERT_TRUE(datei);
    Ausgabedatei& ausgabe = *datei;
    schreibeUeber(ausgabe, "inhalt");
    std::filesystem::create_symlink("anderswo", aus());
    const auto ersetzt = ausgabe.ersetzen();
    ASSERT_FALSE(ersetzt);
    EXPECT_NE(ersetzt.fehler().find("is a symbolic link, not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(aus()));
}

// Another process changes LAUNCHER while it is copied, as a deploy copying a new launcher over
// it would: the copy fails, and neither OUT nor a temporary file is left.
TEST_F(Temporaer, LauncherAendertSichWaehrendDerKopie) {
    constexpr std::uint64_t kGroesse = 3 * kStueckGroesse + 5;
    const struct {
        const char* fall;
        bool loch;  // the launcher: data, then a hole up to kGroesse
        std::uint64_t neu;
        const char* meldung;
    } faelle[] = {
        {"cut within the data", false, kStueckGroesse + 7,
         "it ends at byte 65543, shorter than when it was opened"},
        {"cut to nothing", false, 0, "it ends at byte 0, shorter than when it was opened"},
        {"cut within the hole", true, 2 * kStueckGroesse,
         "it ends at byte 131072, shorter than when it was opened"},
        {"grown", false, kGroesse + 1, "it ends at byte 196614, longer than when it was opened"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.fall);
        const auto quellPfad = ordner / "quelle";
        for (const bool namenlos : {true, false}) {
            schreiben(quellPfad, std::string(fall.loch ? kStueckGroesse : kGroesse, 'x'));
            std::filesystem::resize_file(quellPfad, kGroesse);
            auto quelle = DateiQuelle::oeffnen(quellPfad.string(), "LAUNCHER");
            ASSERT_TRUE(quelle) << quelle.fehler();
            std::filesystem::resize_file(quellPfad, fall.neu);
            {
                auto datei = Ausgabedatei::anlegen(aus(), namenlos);
                ASSERT_TRUE(datei) << datei.fehler();
                Plan plan;
                plan.bereich(0, kGroesse);
                Ausgabedatei& ausgabe = *datei;
                const auto geschrieben = ausgabe.schreiben(plan, *quelle);
                ASSERT_FALSE(geschrieben);
                EXPECT_EQ(geschrieben.fehler(),
                          "cannot read LAUNCHER " + quellPfad.string() + ": " + fall.meldung);
            }
            EXPECT_EQ(dateinamen(), std::set<std::string>{"quelle"});
        }
    }
}

class EndSignal : public Temporaer, public ::testing::WithParamInterface<int> {};

// The named temporary file exists, and the run ends by the signal: it ends by that signal,
// without the file.
TEST_P(EndSignal, EntferntDieTemporaereDatei) {
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        for (int nummer : {SIGTERM, SIGINT, SIGHUP}) ::signal(nummer, SIG_DFL);  // not as inherited
        signaleEinrichten();
        auto datei = Ausgabedatei::anlegen(aus(), false);
        if (!datei || !std::filesystem::exists(ordner / datei->tempName())) ::_exit(10);
        ::raise(GetParam());
        ::_exit(11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(dateinamen(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signale, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(::sigabbrev_np(info.param)); });

TEST_F(Temporaer, IgnoriertesSignalBleibtIgnoriert) {
    // Started under nohup, a service keeps running when its terminal goes.
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::signal(SIGHUP, SIG_IGN);
        signaleEinrichten();
        ::raise(SIGHUP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace quendrel::stempel
