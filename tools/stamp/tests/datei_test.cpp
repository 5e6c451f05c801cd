// OUT's temporary file: unnamed where the file system allows, else short-named; removed by an
// end signal, by a failure, and never left behind by a run that ends well.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datei.h"
#include "hilfe.h"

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
    auto datei = Ausgabedatei::anlegen(aus());
    ASSERT_TRUE(datei) << datei.fehler();
    Ausgabedatei& ausgabe = *datei;
    EXPECT_EQ(ausgabe.tempName(), "");  // the scratch folder's file system offers O_TMPFILE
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
