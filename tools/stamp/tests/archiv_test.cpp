// quendrel.tar.gz: the gzip and tar bytes the tool writes, its refusals, and --show reading the
// member back. GNU tar, bsdtar, gnome-autoar and Python's readers check the same files in
// archiv_test.sh.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "archiv.h"
#include "aufruf.h"
#include "bytes.h"
#include "elfbild.h"
#include "ersatzbild_und_ordner.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

using test::lesen;
using test::schreiben;

// The archive of `plan` over `quelle`, in memory.
Bytes archiv(const Plan& plan, const Quelle& quelle) {
    Bytes bytes;
    auto geschrieben = archivDurchlaufen(plan, quelle, [&](std::string_view teil) {
        bytes.append(teil);
        return Ergebnis<void>();
    });
    EXPECT_TRUE(geschrieben) << geschrieben.fehler();
    return bytes;
}

// A program of `groesse` bytes, all of them the plan's own, in a pattern no block boundary hides.
Plan musterPlan(std::size_t groesse) {
    Bytes muster(groesse, '\0');
    for (std::size_t k = 0; k < groesse; ++k)
        muster[k] = static_cast<char>((k * 131 + k / 7) & 0xFF);
    Plan plan;
    plan.bytes(std::move(muster));
    return plan;
}

// The stored blocks' data behind the gzip header, each block's length in `laengen`; only the last
// block is final, and the trailer ends the bytes.
Bytes gespeicherteDaten(const Bytes& gzip, std::vector<std::size_t>& laengen) {
    Bytes daten;
    std::size_t stelle = 10;
    for (bool letzter = false; !letzter;) {
        EXPECT_LE(stelle + 5, gzip.size());
        if (stelle + 5 > gzip.size()) return daten;
        EXPECT_EQ(gzip[stelle] & ~1, 0) << "a stored block's first byte, at " << stelle;
        letzter = gzip[stelle] & 1;
        const std::size_t laenge = leLesen(gzip, stelle + 1, 2);
        EXPECT_EQ(leLesen(gzip, stelle + 3, 2), ~laenge & 0xFFFF);
        daten += gzip.substr(stelle + 5, laenge);
        laengen.push_back(laenge);
        stelle += 5 + laenge;
    }
    EXPECT_EQ(stelle + 8, gzip.size());
    Crc32 crc;
    crc.hinzu(daten);
    EXPECT_EQ(leLesen(gzip, stelle, 4), crc.wert());
    EXPECT_EQ(leLesen(gzip, stelle + 4, 4), static_cast<std::uint32_t>(daten.size()));
    return daten;
}

TEST(Crc32, PruefwerteDerNorm) {
    struct Fall {
        std::string_view text;
        std::uint32_t crc;
    };
    for (const auto& [text, crc] :
         {Fall{"", 0}, Fall{"a", 0xE8B7BE43}, Fall{"123456789", 0xCBF43926},
          Fall{std::string_view("\0\0\0\0", 4), 0x2144DF1C}}) {
        Crc32 gesamt;
        gesamt.hinzu(text);
        EXPECT_EQ(gesamt.wert(), crc) << text;
        Crc32 geteilt;  // fed in pieces, as the blocks come
        geteilt.hinzu(text.substr(0, text.size() / 2));
        geteilt.hinzu(text.substr(text.size() / 2));
        EXPECT_EQ(geteilt.wert(), crc) << text;
    }
}

TEST(ArchivName, EndetAufTarGz) {
    for (const auto& [name, archiv] : {std::pair{"quendrel.tar.gz", true},
                                       {"downloads/quendrel.TAR.GZ", true},
                                       {".tar.gz", true},
                                       {"quendrel", false},
                                       {"quendrel.tgz", false},
                                       {"quendrel.tar.gz/", false},
                                       {"quendrel.gz", false},
                                       {"tar.gz", false}}) {
        EXPECT_EQ(archivName(name), archiv) << name;
    }
}

TEST(Archiv, GzipKopfTarKopfUndEinMitglied) {
    const std::string bild = test::elfbild();
    const TextQuelle quelle(bild);
    const auto kopf = launcherbildPruefen(quelle);
    ASSERT_TRUE(kopf) << kopf.fehler();
    const auto plan = stempelPlan(quelle, *kopf, Ziel{"https://chat.example.org", ""});
    ASSERT_TRUE(plan) << plan.fehler();
    const Bytes gzip = archiv(*plan, quelle);
    // Magic, deflate, no flags (no name), MTIME 0, XFL 0, OS 3.
    EXPECT_EQ(gzip.substr(0, 10), Bytes("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10));
    EXPECT_EQ(archiv(*plan, quelle), gzip) << "the same input gives the same bytes";

    std::vector<std::size_t> laengen;
    const Bytes tar = gespeicherteDaten(gzip, laengen);
    const auto stamped = test::stempeln(bild, Ziel{"https://chat.example.org", ""});
    ASSERT_TRUE(stamped);
    ASSERT_EQ(tar.size(), 10240u) << "one record: header, program, end blocks";
    const auto feld = [&](std::size_t stelle, std::size_t breite) {
        return tar.substr(stelle, breite);
    };
    EXPECT_EQ(feld(0, 100), "quendrel" + Bytes(92, '\0'));
    EXPECT_EQ(feld(100, 8), Bytes("0000755\0", 8));
    EXPECT_EQ(feld(108, 16), Bytes("0000000\0"
                                   "0000000\0",
                                   16));
    char groesse[13];
    std::snprintf(groesse, sizeof groesse, "%011zo", stamped->size());
    EXPECT_EQ(feld(124, 12), Bytes(groesse, 12));
    EXPECT_EQ(feld(136, 12), Bytes("15125334400\0", 12)) << "2026-01-01 00:00:00 UTC";
    EXPECT_EQ(tar[156], '0');
    EXPECT_EQ(feld(257, 8), Bytes("ustar\0"
                                  "00",
                                  8));
    EXPECT_EQ(feld(265, 64), Bytes(64, '\0')) << "no user or group name";
    EXPECT_EQ(feld(345, 155), Bytes(155, '\0')) << "no prefix: at the archive's top";
    unsigned summe = 0;
    for (std::size_t k = 0; k < 512; ++k)
        summe += (k >= 148 && k < 156) ? ' ' : static_cast<unsigned char>(tar[k]);
    char summenFeld[9];
    std::snprintf(summenFeld, sizeof summenFeld, "%06o", summe);
    EXPECT_EQ(feld(148, 8), Bytes(summenFeld, 6) + Bytes("\0 ", 2));
    EXPECT_EQ(feld(512, stamped->size()), *stamped) << "the member is the stamped program";
    EXPECT_EQ(tar.substr(512 + stamped->size()), Bytes(10240 - 512 - stamped->size(), '\0'));
}

// A program across many blocks and two records: every block full but the last, and the data
// behind the member zeros to the end of the record.
TEST(Archiv, GrosseProgrammeInVollenBloecken) {
    const TextQuelle leer("");
    const Plan plan = musterPlan(200000);
    std::vector<std::size_t> laengen;
    const Bytes tar = gespeicherteDaten(archiv(plan, leer), laengen);
    const std::size_t tarLaenge = (512 + 200192 + 1024 + 10239) / 10240 * 10240;
    ASSERT_EQ(tar.size(), tarLaenge);
    EXPECT_EQ(laengen, (std::vector<std::size_t>{65535, 65535, 65535, tarLaenge - 3 * 65535}));
    EXPECT_EQ(tar.substr(512, 200000), plan.stuecke()[0].eigene);
    EXPECT_EQ(tar.find_first_not_of('\0', 512 + 200000), Bytes::npos);
}

TEST(Archiv, ZuGrossFuerDasGroessenfeld) {
    const TextQuelle leer("");
    Plan plan;
    plan.bereich(0, kArchivHoechstens + 1);  // never read: refused by its size first
    bool gesendet = false;
    const auto ergebnis = archivDurchlaufen(plan, leer, [&](std::string_view) {
        gesendet = true;
        return Ergebnis<void>();
    });
    EXPECT_EQ(ergebnis.fehler(),
              "the stamped program has 8589934592 bytes, more than a .tar.gz member may "
              "(8589934591)");
    EXPECT_FALSE(gesendet);
}

// The member read back through the marks every 256 blocks: ranges within a block, across block
// boundaries and across a mark, and the whole.
TEST(Archiv, MitgliedUeberDieMarkenGelesen) {
    const std::size_t groesse = 300 * 65535 + 1234;
    const Plan plan = musterPlan(groesse);
    const Bytes gzip = archiv(plan, TextQuelle(""));
    const TextQuelle datei(gzip);
    auto befund = archivLesen(datei);
    ASSERT_TRUE(befund) << befund.fehler();
    ASSERT_TRUE(befund->mitglied) << befund->warum;
    const ArchivMitglied& mitglied = *befund->mitglied;
    const Bytes& muster = plan.stuecke()[0].eigene;
    ASSERT_EQ(mitglied.groesse(), groesse);
    for (const auto& [stelle, laenge] : {std::pair<std::size_t, std::size_t>{0, 100},
                                         {65535 - 512 - 3, 10},
                                         {256 * 65535 - 512 - 1, 2},
                                         {256 * 65535 - 512, 65535 * 3},
                                         {groesse - 7, 7},
                                         {100, 5},
                                         {0, groesse}}) {
        const auto teil = mitglied.lesen(stelle, laenge);
        ASSERT_TRUE(teil) << teil.fehler();
        EXPECT_TRUE(*teil == muster.substr(stelle, laenge)) << stelle << " " << laenge;
    }
}

class ArchivAufruf : public test::MitOrdner {
protected:
    int aufrufen(const std::vector<std::string>& argumente) {
        ausgabe.str("");
        fehler.str("");
        return stempelAufruf(argumente, ausgabe, fehler);
    }
    std::string pfad(const char* name) const { return (ordner / name).string(); }

    std::ostringstream ausgabe;
    std::ostringstream fehler;
};

TEST_F(ArchivAufruf, DateiOhneAusfuehrbitsStromGleichUndShowWieDasMitglied) {
    schreiben(pfad("quendrel"), test::elfbild());
    ASSERT_EQ(::chmod(pfad("quendrel").c_str(), 0755), 0);
    const mode_t maske = ::umask(022);
    const int status =
        aufrufen({"--url", "https://chat.example.org", pfad("quendrel"), pfad("quendrel.tar.gz")});
    ::umask(maske);
    ASSERT_EQ(status, 0) << fehler.str();
    struct stat status_ {};
    ASSERT_EQ(::stat(pfad("quendrel.tar.gz").c_str(), &status_), 0);
    EXPECT_EQ(status_.st_mode & 07777, 0644u) << "the archive itself is no program";
    // Nor when it replaces a program: the other bits of the old file stay, the execute bits go.
    ASSERT_EQ(::chmod(pfad("quendrel.tar.gz").c_str(), 0750), 0);
    ASSERT_EQ(
        aufrufen({"--url", "https://chat.example.org", pfad("quendrel"), pfad("quendrel.tar.gz")}),
        0)
        << fehler.str();
    ASSERT_EQ(::stat(pfad("quendrel.tar.gz").c_str(), &status_), 0);
    EXPECT_EQ(status_.st_mode & 07777, 0640u);

    ASSERT_EQ(aufrufen({"--url", "https://chat.example.org", "--tar-gz", pfad("quendrel"), "-"}),
              0);
    EXPECT_TRUE(ausgabe.str() == lesen(pfad("quendrel.tar.gz"))) << "the stream is the file";

    ASSERT_EQ(aufrufen({"--url", "https://chat.example.org", pfad("quendrel"), pfad("plain")}), 0);
    ASSERT_EQ(aufrufen({"--show", pfad("plain")}), 0);
    const std::string programm = ausgabe.str();
    EXPECT_EQ(aufrufen({"--show", pfad("quendrel.tar.gz")}), 0) << ausgabe.str();
    EXPECT_EQ(ausgabe.str(), programm);
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"plain", "quendrel", "quendrel.tar.gz"}));
}

TEST_F(ArchivAufruf, Ablehnungen) {
    schreiben(pfad("Quendrel.exe"), test::programmbild());
    schreiben(pfad("quendrel"), test::elfbild());
    struct Fall {
        std::vector<std::string> argumente;
        std::string meldung;
    };
    const std::string url = "https://chat.example.org";
    for (const auto& [argumente, meldung] : {
             Fall{{"--url", url, pfad("Quendrel.exe"), pfad("q.tar.gz")},
                  "LAUNCHER " + pfad("Quendrel.exe") +
                      " is a Windows program; a .tar.gz archive holds only the Linux one"},
             Fall{{"--url", url, "--tar-gz", pfad("Quendrel.exe"), "-"},
                  "LAUNCHER " + pfad("Quendrel.exe") +
                      " is a Windows program; a .tar.gz archive holds only the Linux one"},
             Fall{{"--url", url, "--tar-gz", pfad("quendrel"), pfad("q.tgz")},
                  "--tar-gz takes OUT \"-\" or a name ending in \".tar.gz\""},
             Fall{{"--show", pfad("quendrel"), "--tar-gz"}, "--show takes only FILE (see --help)"},
         }) {
        EXPECT_EQ(aufrufen(argumente), 2);
        EXPECT_EQ(fehler.str(), "quendrel-stamp: " + meldung + "\n");
        EXPECT_EQ(ausgabe.str(), "");
    }
    EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe", "quendrel"}));
}

}  // namespace
}  // namespace quendrel::stempel
