// The command line: what it writes, and that each refusal says why and leaves no file behind.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>

#include "aufruf.h"
#include "hilfe.h"
#include "pin.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::programmbild;
using test::schreiben;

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
            for (auto [platzhalter, wert] : {std::pair{"{L}", launcher}, {"{O}", aus},
                                             {"{D}", ordner.string()}}) {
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

TEST_F(Aufruf, PinAusZertifikatsdatei) {
    ASSERT_EQ(std::system(("cd '" + ordner.string() +
                           "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                           " -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=localhost"
                           " >/dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(aufrufen({"--url", "https://a.example", "--pin-from", "{D}/cert.pem", "{L}", "{O}"}), 0)
        << fehler.str();
    const auto gestempelt = lesen(aus);
    Ziel gelesen;
    ASSERT_TRUE(jsonLesen(*endBlockFinden(gestempelt), gelesen));
    EXPECT_EQ(gelesen.Pin.size(), 44u);
    EXPECT_TRUE(pinPruefen(gelesen.Pin)) << gelesen.Pin;
}

TEST_F(Aufruf, HilfeNenntAlles) {
    ASSERT_EQ(aufrufen({"--help"}), 0);
    for (const char* wort : {"--url", "--pin", "--pin-from", "LAUNCHER", "OUT", "\"-\"", "4096",
                             "#QAVR-ZIEL#", "SubjectPublicKeyInfo"}) {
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
        schreiben(ordner / "muell.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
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

INSTANTIATE_TEST_SUITE_P(Tabelle, Ablehnungen, ::testing::Values(
    Ablehnung{"ohneUrl", {"{L}", "{O}"}, "--url is missing"},
    Ablehnung{"leereUrl", {"--url", "", "{L}", "{O}"}, "URL is empty"},
    Ablehnung{"urlOhneWert", {"{L}", "{O}", "--url"}, "--url needs a value"},
    Ablehnung{"urlZweimal", {"--url", "a", "--url", "b", "{L}", "{O}"}, "--url given twice"},
    Ablehnung{"urlKeinUtf8", {"--url", "https://a.example/\xC3", "{L}", "{O}"}, "UTF-8"},
    Ablehnung{"beidePinOptionen", {"--url", "u", "--pin", kPin, "--pin-from", "{D}/muell.pem", "{L}", "{O}"}, "exclude each other"},
    Ablehnung{"pinFalsch", {"--url", "u", "--pin", "abc", "{L}", "{O}"}, "malformed pin"},
    Ablehnung{"pinZuKurz", {"--url", "u", "--pin", "2jmj7l5rSw0yVb/vlWAYkK/YBwk=", "{L}", "{O}"}, "decodes to 20 bytes"},
    Ablehnung{"pinDateiFehlt", {"--url", "u", "--pin-from", "{D}/fehlt.pem", "{L}", "{O}"}, "cannot open key file"},
    Ablehnung{"pinDateiUnlesbar", {"--url", "u", "--pin-from", "{D}/muell.pem", "{L}", "{O}"}, "unreadable key material"},
    Ablehnung{"pinDateiIstOrdner", {"--url", "u", "--pin-from", "{D}", "{L}", "{O}"}, "key file"},
    Ablehnung{"launcherFehlt", {"--url", "u", "{D}/fehlt.exe", "{O}"}, "cannot open LAUNCHER"},
    Ablehnung{"launcherKeinProgramm", {"--url", "u", "{D}/kein.exe", "{O}"}, "no MZ header"},
    Ablehnung{"launcherOhnePeSignatur", {"--url", "u", "{D}/ohne-pe.exe", "{O}"}, "no PE signature"},
    Ablehnung{"blockZuLang", {"--url", "https://a.example/" + std::string(4096, 'a'), "{L}", "{O}"}, "too long"},
    Ablehnung{"ohneOut", {"--url", "u", "{L}"}, "expected LAUNCHER and OUT"},
    Ablehnung{"dreiDateien", {"--url", "u", "{L}", "{O}", "{O}"}, "expected LAUNCHER and OUT"},
    Ablehnung{"unbekannteOption", {"--url", "u", "--pins", kPin, "{L}", "{O}"}, "unknown option --pins"},
    Ablehnung{"outOrdnerFehlt", {"--url", "u", "{L}", "{D}/fehlt/out.exe"}, "temporary file"},
    Ablehnung{"outIstOrdner", {"--url", "u", "{L}", "{D}"}, "cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aufruf, AblehnungLaesstVorhandenesOutUnberuehrt) {
    schreiben(aus, "alt");
    EXPECT_NE(aufrufen({"--url", "u", "--pin", "abc", "{L}", "{O}"}), 0);
    EXPECT_EQ(lesen(aus), "alt");
}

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
    EXPECT_NE(starten("--url https://a.example '" + ordner.string() + "/fehlt.exe' '" + aus + "'"), 0);
    EXPECT_EQ(strom("stdout"), "");
    const std::string meldung = strom("stderr");
    EXPECT_TRUE(meldung.starts_with("quendrel-stamp: cannot open LAUNCHER")) << meldung;
    EXPECT_EQ(meldung.find('\n'), meldung.size() - 1) << meldung;
    EXPECT_FALSE(fs::exists(aus));
}

TEST_F(Programm, Hilfe) {
    EXPECT_EQ(starten("--help"), 0);
    EXPECT_TRUE(strom("stdout").starts_with("Usage: quendrel-stamp")) << strom("stdout");
}

}  // namespace
}  // namespace quendrel::stempel
