// The pin: the check of a given one, and the one computed from key material, compared with what
// the openssl command line gives for the same certificate.
#include <gtest/gtest.h>

#include <cstdio>

#include "ersatzbild_und_ordner.h"
#include "pin.h"

namespace quendrel::stempel {
namespace {

namespace fs = std::filesystem;
using test::lesen;

struct PinFall {
    const char* name;
    std::string pin;
    bool gueltig;
};

void PrintTo(const PinFall& fall, std::ostream* os) { *os << fall.name; }

class PinPruefen : public ::testing::TestWithParam<PinFall> {};

TEST_P(PinPruefen, NurBase64Von32Bytes) {
    const auto ergebnis = pinPruefen(GetParam().pin);
    EXPECT_EQ(ergebnis.ok(), GetParam().gueltig) << ergebnis.fehler();
    if (!ergebnis) {
        EXPECT_TRUE(ergebnis.fehler().starts_with("malformed pin")) << ergebnis.fehler();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, PinPruefen,
    ::testing::Values(
        PinFall{"gueltig", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=", true},
        PinFall{"nullen", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", true},
        PinFall{"leer", "", false},
        PinFall{"ohneFuellung", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU", false},
        PinFall{"urlAlphabet", "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU=", false},
        PinFall{"unbenutzteBitsGesetzt", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFV=", false},
        PinFall{"sha1", "2jmj7l5rSw0yVb/vlWAYkK/YBwk=", false},
        PinFall{"sha384", "OLBgp1GsljhM2TJ+sbHjaiH9txEUvgdDTAzHv2P24donTt6/529l+9Ua0vFImLlb",
                false},
        PinFall{"leerzeichenAmEnde", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU= ", false},
        PinFall{"zeilenvorschubAmEnde", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=\n", false},
        PinFall{"fuellungInDerMitte", "47DEQpj8HBSa+/TImW+5JCeu=eRkm5NMpJWZG3hSuFU=", false},
        PinFall{"mitSha256Vorsatz", "sha256/47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The standard output of a shell command, run in `ordner`.
std::string ausgabe(const fs::path& ordner, const std::string& befehl) {
    const std::string ganz = "cd '" + ordner.string() + "' && " + befehl + " 2>/dev/null";
    std::FILE* rohr = ::popen(ganz.c_str(), "r");
    if (!rohr) return "";
    std::string text;
    char puffer[4096];
    std::size_t n;
    while ((n = std::fread(puffer, 1, sizeof puffer, rohr)) > 0) text.append(puffer, n);
    return ::pclose(rohr) == 0 ? text : "";
}

// One self-signed certificate per key type, in three files, with the pin that the openssl
// command line gives for it.
class PinAusSchluessel : public test::MitOrdner, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        MitOrdner::SetUp();
        ASSERT_EQ(
            std::system(("cd '" + ordner.string() + "' && openssl req -x509 -newkey " + GetParam() +
                         " -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=localhost"
                         " >/dev/null 2>&1 && openssl x509 -in cert.pem -outform der -out"
                         " cert.der && openssl x509 -in cert.pem -pubkey -noout > pub.pem")
                            .c_str()),
            0);
        erwartet =
            ausgabe(ordner,
                    "openssl x509 -in cert.pem -pubkey -noout | openssl pkey -pubin -outform der"
                    " | openssl dgst -sha256 -binary | base64");
        ASSERT_EQ(erwartet.size(), 45u) << erwartet;
        erwartet.pop_back();  // base64's line feed
    }

    std::string erwartet;
};

TEST_P(PinAusSchluessel, GleichtDerOpensslBefehlszeile) {
    for (const char* datei : {"cert.pem", "cert.der", "pub.pem"}) {
        const auto pin = pinAusSchluessel(lesen(ordner / datei));
        ASSERT_TRUE(pin) << datei << ": " << pin.fehler();
        EXPECT_EQ(*pin, erwartet) << datei;
        EXPECT_TRUE(pinPruefen(*pin)) << datei;
    }
    // A server's key file with its certificate behind it, as some servers keep them.
    const auto zusammen = pinAusSchluessel(lesen(ordner / "key.pem") + lesen(ordner / "cert.pem"));
    ASSERT_TRUE(zusammen) << zusammen.fehler();
    EXPECT_EQ(*zusammen, erwartet);
}

TEST_P(PinAusSchluessel, LehntAnderesMaterialAb) {
    const std::string der = lesen(ordner / "cert.der");
    const std::string pem = lesen(ordner / "cert.pem");
    for (const std::string& falsch :
         {lesen(ordner / "key.pem"),  // a private key is not what the pin is made from
          std::string(), std::string("kein Schluessel"), der.substr(0, der.size() - 1), der + "x",
          pem.substr(0, pem.size() / 2)}) {
        const auto pin = pinAusSchluessel(falsch);
        EXPECT_FALSE(pin) << *pin;
    }
}

INSTANTIATE_TEST_SUITE_P(Schluesselarten, PinAusSchluessel,
                         ::testing::Values("ec -pkeyopt ec_paramgen_curve:prime256v1", "rsa:2048"),
                         [](const auto& info) { return info.index == 0 ? "ec" : "rsa"; });

}  // namespace
}  // namespace quendrel::stempel
