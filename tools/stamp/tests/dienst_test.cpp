// The service's signature through the command line: the bytes it signs, signing with a key file,
// a signature made elsewhere, and launchers with and without keys, stamped and shown. The keys are
// made for each run by openssl, which also checks the tool's signatures and makes signatures of
// its own for the tool to take.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "aufruf.h"
#include "elfbild.h"
#include "ersatzbild_und_ordner.h"
#include "signiert.h"
#include "stempel.h"

namespace quendrel::stempel {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::schreiben;

const std::string kUrl = "https://chat.example.org";
const std::string kPin = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";

// What a shell command prints; "" when it fails.
std::string ausgabeVon(const std::string& befehl) {
    std::FILE* rohr = ::popen(befehl.c_str(), "r");
    if (!rohr) return "";
    std::string text;
    char puffer[4096];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, rohr)) > 0;)
        text.append(puffer, n);
    return ::pclose(rohr) == 0 ? text : "";
}

bool gelingt(const std::string& befehl) {
    return std::system((befehl + " >/dev/null 2>&1").c_str()) == 0;
}

// DER of an ECDSA signature from r and s, and back: SEQUENCE { INTEGER r, INTEGER s }, each
// INTEGER without leading zeros but one before a high bit. Written here, not taken from the tool.
std::string derZahl(std::string zahl) {
    zahl.erase(0, std::min(zahl.find_first_not_of('\0'), zahl.size() - 1));
    if (static_cast<unsigned char>(zahl[0]) & 0x80) zahl.insert(0, 1, '\0');
    return std::string{'\x02', static_cast<char>(zahl.size())} + zahl;
}

std::string derAusRs(const std::string& rs) {
    const std::string inhalt = derZahl(rs.substr(0, 32)) + derZahl(rs.substr(32));
    return std::string{'\x30', static_cast<char>(inhalt.size())} + inhalt;
}

std::string rsAusDer(const std::string& der) {
    std::string rs;
    std::size_t stelle = 2;  // behind the SEQUENCE's header; P-256 signatures stay below 128 bytes
    for (int k = 0; k < 2; ++k) {
        const std::size_t laenge = static_cast<unsigned char>(der[stelle + 1]);
        std::string zahl = der.substr(stelle + 2, laenge);
        zahl.erase(0, zahl.size() > 32 ? zahl.size() - 32 : 0);
        rs += std::string(32 - zahl.size(), '\0') + zahl;
        stelle += 2 + laenge;
    }
    return rs;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
    std::string text;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - k);
        std::uint32_t gruppe = 0;
        for (std::size_t i = 0; i < 3; ++i)
            gruppe = gruppe << 8 | (i < n ? static_cast<unsigned char>(bytes[k + i]) : 0u);
        for (std::size_t z = 0; z < 4; ++z)
            text += z <= n ? kAlphabet[(gruppe >> (18 - 6 * z)) & 0x3F] : '=';
    }
    return text;
}

std::string ausBase64(const std::string& text) {
    const std::string_view alphabet = kAlphabet;
    std::string bytes;
    std::uint32_t puffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        puffer = (puffer << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        if ((bits += 6) >= 8) bytes += static_cast<char>((puffer >> (bits -= 8)) & 0xFF);
    }
    return bytes;
}

// The marker and the slots as the launcher's table holds them, written out.
const std::string kMarke("#QAVR-SCHLUESSEL-1#\0", 20);
const std::string kLeer(65, '\0');

// `bild` with the key table at `stelle`: the marker, then the two slots.
std::string mitTabelle(std::string bild, std::size_t stelle, const std::string& erster,
                       const std::string& zweiter) {
    return bild.replace(stelle, 20 + 130, kMarke + erster + zweiter);
}

// Keys made once for all cases: P-256 keys in PKCS#8 and SEC1 form, their points and the first 16
// hex digits of the SHA-256 of their SubjectPublicKeyInfo, as sha256sum prints it; and files that
// are no usable signing key.
class Dienst : public test::MitOrdner {
protected:
    static void SetUpTestSuite() {
        std::string vorlage = (fs::temp_directory_path() / "stamp-keys-XXXXXX").string();
        ASSERT_NE(::mkdtemp(vorlage.data()), nullptr);
        schluessel_ = vorlage;
        const std::string in = "cd '" + schluessel_.string() + "' && ";
        for (const char* name : {"eins", "zwei"}) {
            const std::string n = name;
            ASSERT_TRUE(gelingt(in +
                                "openssl genpkey -algorithm EC -pkeyopt "
                                "ec_paramgen_curve:P-256 -out " +
                                n + ".pem"));
            ASSERT_TRUE(gelingt(in + "openssl pkey -in " + n + ".pem -pubout -out " + n + ".pub"));
            ASSERT_TRUE(gelingt(in + "openssl pkey -in " + n + ".pem -pubout -outform DER -out " +
                                n + ".der"));
        }
        ASSERT_TRUE(gelingt(in + "openssl ec -in eins.pem -out eins-sec1.pem"));
        ASSERT_TRUE(gelingt(
            in + "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.pem"));
        ASSERT_TRUE(gelingt(
            in + "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out p384.pem"));
        ASSERT_TRUE(gelingt(in + "openssl genpkey -algorithm ED25519 -out ed25519.pem"));
        ASSERT_TRUE(gelingt(
            in +
            "openssl pkey -in eins.pem -aes-128-cbc -passout pass:geheim -out verschluesselt.pem"));
        ASSERT_TRUE(gelingt(
            in +
            "openssl ec -in eins.pem -aes128 -passout pass:geheim -out verschluesselt-sec1.pem"));
    }
    static void TearDownTestSuite() { fs::remove_all(schluessel_); }

    void SetUp() override {
        MitOrdner::SetUp();
        launcher = (ordner / "Quendrel.exe").string();
        aus = (ordner / "out.exe").string();
    }

    static std::string datei(const std::string& name) { return (schluessel_ / name).string(); }
    // The 65 bytes of the key's point, the end of its DER SubjectPublicKeyInfo.
    static std::string punkt(const std::string& name) {
        const std::string der = lesen(datei(name + ".der"));
        EXPECT_EQ(der.size(), 91u);
        return der.substr(der.size() - 65);
    }
    static std::string fingerabdruck(const std::string& name) {
        return ausgabeVon("sha256sum '" + datei(name + ".der") + "'").substr(0, 16);
    }

    int aufrufen(const std::vector<std::string>& argumente) {
        ausgabe.str("");
        fehler.str("");
        return stempelAufruf(argumente, ausgabe, fehler);
    }
    // LAUNCHER stamped with kUrl and these options into OUT; the exit status.
    int stempeln(const std::string& bild, std::vector<std::string> optionen) {
        schreiben(launcher, bild);
        fs::remove(aus);
        optionen.insert(optionen.begin(), {"--url", kUrl});
        optionen.insert(optionen.end(), {launcher, aus});
        return aufrufen(optionen);
    }
    // The signature openssl makes with the key over these bytes, in the block's spelling.
    std::string opensslSignatur(const std::string& name, const std::string& nachricht) {
        schreiben(ordner / "nachricht", nachricht);
        const std::string der = ausgabeVon("openssl dgst -sha256 -sign '" + datei(name + ".pem") +
                                           "' '" + (ordner / "nachricht").string() + "'");
        return base64(rsAusDer(der));
    }
    // Whether openssl verifies the signature in the block's spelling over these bytes.
    bool opensslPrueft(const std::string& name, const std::string& nachricht,
                       const std::string& signatur) {
        schreiben(ordner / "nachricht", nachricht);
        schreiben(ordner / "signatur.der", derAusRs(ausBase64(signatur)));
        return gelingt("openssl dgst -sha256 -verify '" + datei(name + ".pub") + "' -signature '" +
                       (ordner / "signatur.der").string() + "' '" +
                       (ordner / "nachricht").string() + "'");
    }
    // The block's record in OUT.
    Ziel block() {
        Ziel gelesen;
        const std::string bytes = lesen(aus);
        EXPECT_TRUE(jsonLesen(*endBlockFinden(bytes), gelesen));
        return gelesen;
    }

    static inline fs::path schluessel_;
    std::string launcher, aus;
    std::ostringstream ausgabe, fehler;
};

// A launcher image with a section to hold the table, without a signature, and the places where
// the table goes in it and in the Linux image.
const std::string kUnsigniert = test::signiertesBild({});
constexpr std::size_t kTabellenStelle = test::kRohdaten + 0x40;
constexpr std::size_t kElfTabellenStelle = 0x110;  // in the code, within the first segment

std::string nachricht(const std::string& url, const std::string& pin) {
    auto le = [](std::size_t n) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
    };
    return std::string("QUENDREL-ZIEL-1\0", 16) + le(url.size()) + url + le(pin.size()) + pin;
}

TEST_F(Dienst, NachrichtGenauDieseBytes) {
    struct Fall {
        std::vector<std::string> optionen;
        std::string bytes;
    };
    const std::string lang = "https://chat.example.org/" + std::string(300, 'p');
    for (const auto& fall : {
             Fall{{"--url", kUrl, "--pin", kPin},
                  std::string("QUENDREL-ZIEL-1\0\x18\0\0\0", 20) + kUrl +
                      std::string("\x2c\0\0\0", 4) + kPin},
             // An empty pin has length 0: a pin can be neither added nor dropped.
             Fall{{"--url", kUrl},
                  std::string("QUENDREL-ZIEL-1\0\x18\0\0\0", 20) + kUrl + std::string(4, '\0')},
             // A length beyond one byte.
             Fall{{"--url", lang},
                  std::string("QUENDREL-ZIEL-1\0\x45\x01\0\0", 20) + lang + std::string(4, '\0')},
         }) {
        std::vector<std::string> argumente = fall.optionen;
        argumente.push_back("--print-message");
        ASSERT_EQ(aufrufen(argumente), 0) << fehler.str();
        EXPECT_EQ(ausgabe.str(), fall.bytes);
        EXPECT_EQ(ausgabe.str(), nachricht(argumente[1], fall.optionen.size() > 2 ? kPin : ""));
        EXPECT_EQ(fehler.str(), "");
    }
}

TEST_F(Dienst, NachrichtMitPinAusDatei) {
    ASSERT_TRUE(gelingt("cd '" + ordner.string() +
                        "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                        " -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=localhost"));
    const std::string pin = ausgabeVon(
        "openssl x509 -in '" + (ordner / "cert.pem").string() +
        "' -pubkey -noout | openssl pkey -pubin -outform DER | openssl dgst -sha256 -binary | "
        "base64");
    ASSERT_EQ(pin.size(), 45u);  // with its line feed
    ASSERT_EQ(
        aufrufen({"--print-message", "--url", kUrl, "--pin-from", (ordner / "cert.pem").string()}),
        0)
        << fehler.str();
    EXPECT_EQ(ausgabe.str(), nachricht(kUrl, pin.substr(0, 44)));
}

TEST_F(Dienst, SignaturAusDemSchluesselPruftOpenssl) {
    for (const char* datei : {"eins.pem", "eins-sec1.pem"}) {
        ASSERT_EQ(stempeln(kUnsigniert, {"--pin", kPin, "--sign-key", Dienst::datei(datei)}), 0)
            << fehler.str();
        const Ziel gelesen = block();
        EXPECT_EQ(gelesen.URL, kUrl);
        EXPECT_EQ(gelesen.Pin, kPin);
        ASSERT_EQ(gelesen.Sig.size(), 88u) << gelesen.Sig;
        EXPECT_TRUE(opensslPrueft("eins", nachricht(kUrl, kPin), gelesen.Sig)) << datei;
        // Over these bytes only: another pin, another URL do not verify.
        EXPECT_FALSE(opensslPrueft("eins", nachricht(kUrl, ""), gelesen.Sig));
        EXPECT_FALSE(opensslPrueft("eins", nachricht(kUrl + "/x", kPin), gelesen.Sig));
        EXPECT_FALSE(opensslPrueft("zwei", nachricht(kUrl, kPin), gelesen.Sig));
        // The keys in their order, the signature between pin and URL.
        EXPECT_EQ(lesen(aus), kUnsigniert + "\n#QAVR-ZIEL#{\"pin\":\"" + kPin + "\",\"sig\":\"" +
                                  gelesen.Sig + "\",\"url\":\"" + kUrl + "\"}#QAVR-ENDE#\n");
    }
}

TEST_F(Dienst, SignaturVonAnderswo) {
    const std::string signatur = opensslSignatur("eins", nachricht(kUrl, ""));
    ASSERT_EQ(signatur.size(), 88u);
    const std::string bild = mitTabelle(kUnsigniert, kTabellenStelle, punkt("eins"), kLeer);
    ASSERT_EQ(stempeln(bild, {"--signature", signatur}), 0) << fehler.str();
    EXPECT_EQ(block().Sig, signatur);
    ASSERT_EQ(aufrufen({"--show", aus}), 0) << ausgabe.str();
    EXPECT_EQ(ausgabe.str(), "url: \"" + kUrl + "\"\npin: \"\"\nsig: \"" + signatur +
                                 "\"\nservice keys: slot 1 (" + fingerabdruck("eins") +
                                 ")\nsignature: verifies under slot 1 (" + fingerabdruck("eins") +
                                 ")\n");
}

// A keyed launcher re-stamped by someone without the key: by an older tool or by hand, with no
// signature, keeping the genuine one under another address, or with a pin added. --show says the
// launcher refuses each, and the tool will not write one.
TEST_F(Dienst, UmgestempeltZeigtDieAblehnung) {
    const std::string bild = mitTabelle(kUnsigniert, kTabellenStelle, punkt("eins"), kLeer);
    ASSERT_EQ(stempeln(bild, {"--sign-key", datei("eins.pem")}), 0) << fehler.str();
    const std::string echt = block().Sig;
    const std::string schluessel = "service keys: slot 1 (" + fingerabdruck("eins") + ")\n";
    const std::string passtUeber =
        ": the launcher passes the block over and looks for a signed server.json; without one it "
        "shows its warning and opens nothing\n";
    struct Fall {
        std::string json, ausgabe;
    };
    for (const auto& fall : {
             Fall{R"({"pin":"","url":"https://phish.example"})",
                  "url: \"https://phish.example\"\npin: \"\"\n" + schluessel + "signature: none" +
                      passtUeber},
             Fall{R"({"pin":"","sig":")" + echt + R"(","url":"https://phish.example"})",
                  "url: \"https://phish.example\"\npin: \"\"\nsig: \"" + echt + "\"\n" +
                      schluessel + "signature: verifies under none of its keys" + passtUeber},
             Fall{R"({"pin":")" + kPin + R"(","sig":")" + echt + R"(","url":")" + kUrl + R"("})",
                  "url: \"" + kUrl + "\"\npin: \"" + kPin + "\"\nsig: \"" + echt + "\"\n" +
                      schluessel + "signature: verifies under none of its keys" + passtUeber},
         }) {
        schreiben(aus, bild + "\n#QAVR-ZIEL#" + fall.json + "#QAVR-ENDE#\n");
        EXPECT_EQ(aufrufen({"--show", aus}), 1) << fall.json;
        EXPECT_EQ(ausgabe.str(), fall.ausgabe);
    }
    // The genuine signature does not carry over to another address.
    schreiben(launcher, bild);
    EXPECT_EQ(aufrufen({"--url", "https://phish.example", "--signature", echt, launcher, aus}), 2);
    EXPECT_NE(fehler.str().find("verifies under none of them"), std::string::npos) << fehler.str();
}

TEST_F(Dienst, ZeigenOhneBlockUndMitKaputterTabelle) {
    const std::string bild = mitTabelle(kUnsigniert, kTabellenStelle, punkt("eins"), punkt("zwei"));
    schreiben(launcher, bild);
    EXPECT_EQ(aufrufen({"--show", launcher}), 1);
    EXPECT_EQ(ausgabe.str(),
              "no usable tail block: no start marker #QAVR-ZIEL# in the last 4096 bytes\n"
              "service keys: slot 1 (" +
                  fingerabdruck("eins") + "), slot 2 (" + fingerabdruck("zwei") + ")\n");
    schreiben(launcher, mitTabelle(bild, kTabellenStelle + 0x100, kLeer, kLeer));
    EXPECT_EQ(aufrufen({"--show", launcher}), 1);
    EXPECT_EQ(ausgabe.str(),
              "no complete launcher: damaged service key table: its marker stands twice in the "
              "image, at bytes 576 and 832\n");
}

// A signature in another spelling is no signature to a keyed launcher, and one the tool would not
// have written to one without keys.
TEST_F(Dienst, ZeigenEinerSignaturInAndererSchreibweise) {
    const std::string nachricht =
        "{\"pin\":\"\",\"sig\":\"" + std::string(84, 'A') + "AB==\",\"url\":\"" + kUrl + "\"}";
    schreiben(launcher, kUnsigniert + "\n#QAVR-ZIEL#" + nachricht + "#QAVR-ENDE#\n");
    EXPECT_EQ(aufrufen({"--show", launcher}), 1);
    EXPECT_TRUE(ausgabe.str().ends_with(
        "against the stamping rules: the signature is not the padded Base64 of 64 bytes in its one "
        "spelling (88 characters)\nservice keys: none\nsignature: not checked, a launcher without "
        "service keys ignores it\n"))
        << ausgabe.str();
}

// The image a case stamps: a Windows one, a Linux one or a signed Windows one with the key table in
// its code, or one of the damaged or older kinds.
enum class Art { pe, elf, signiert, ohneTabelle, zweiMarken, abgeschnitten, markeDahinter };

struct StempelFall {
    const char* name;
    Art art;
    std::string erster, zweiter;        // the slots: a key's name, "muell", or "" for empty
    std::vector<std::string> optionen;  // "{k:FILE}" is one of the keys' files
    std::string grund;                  // a part of the refusal; "" when the stamp succeeds
    std::string zeigen;  // then the end of what --show prints; "{f:NAME}" is a fingerprint
};

void PrintTo(const StempelFall& fall, std::ostream* os) { *os << fall.name; }

class Stempeln : public Dienst, public ::testing::WithParamInterface<StempelFall> {
protected:
    static std::string platz(const std::string& name) {
        if (name.empty()) return kLeer;
        if (name == "muell") return "\x04" + std::string(64, '\x11');  // no point on the curve
        return punkt(name);
    }
    std::string bild(const StempelFall& fall) {
        const std::string erster = platz(fall.erster), zweiter = platz(fall.zweiter);
        switch (fall.art) {
            case Art::pe: return mitTabelle(kUnsigniert, kTabellenStelle, erster, zweiter);
            case Art::elf: return mitTabelle(test::elfbild(), kElfTabellenStelle, erster, zweiter);
            case Art::signiert:
                return mitTabelle(test::signiertesBild({test::eintrag(test::pkcs7(1501))}),
                                  kTabellenStelle, erster, zweiter);
            case Art::ohneTabelle: return kUnsigniert;
            case Art::zweiMarken:
                return mitTabelle(mitTabelle(kUnsigniert, kTabellenStelle, erster, zweiter),
                                  kTabellenStelle + 0x100, kLeer, kLeer);
            // The section ends within the slots; what follows is no longer the image's own.
            case Art::abgeschnitten:
                return mitTabelle(kUnsigniert, kUnsigniert.size() - 100, erster, zweiter);
            case Art::markeDahinter: return kUnsigniert + kMarke + erster + zweiter;
        }
        return "";
    }
    std::string einsetzen(std::string text) {
        for (const auto& [vorne, wert] :
             {std::pair<std::string, std::string (*)(const std::string&)>{"{k:", &Dienst::datei},
              {"{f:", &Dienst::fingerabdruck}}) {
            for (std::size_t k; (k = text.find(vorne)) != text.npos;) {
                const std::size_t ende = text.find('}', k);
                text.replace(k, ende + 1 - k, wert(text.substr(k + 3, ende - k - 3)));
            }
        }
        return text;
    }
};

TEST_P(Stempeln, WieDerLauncherEsNaehme) {
    const auto& fall = GetParam();
    std::vector<std::string> optionen;
    for (const auto& option : fall.optionen) optionen.push_back(einsetzen(option));
    const int status = stempeln(bild(fall), optionen);
    if (!fall.grund.empty()) {
        EXPECT_EQ(status, 2);
        EXPECT_NE(fehler.str().find(einsetzen(fall.grund)), std::string::npos) << fehler.str();
        EXPECT_EQ(fehler.str().find('\n'), fehler.str().size() - 1) << fehler.str();
        EXPECT_EQ(dateinamen(), (std::set<std::string>{"Quendrel.exe"}));  // no OUT, no rest
        return;
    }
    ASSERT_EQ(status, 0) << fehler.str();
    EXPECT_EQ(aufrufen({"--show", aus}), 0) << ausgabe.str();
    EXPECT_TRUE(ausgabe.str().ends_with(einsetzen(fall.zeigen))) << ausgabe.str();
}

const std::string kOhne = "service keys: none\n";
const std::string kKeinePruefung =
    "service keys: none\nsignature: not checked, a launcher without service keys ignores it\n";
const std::string kOhneSignatur = "would refuse a block without a signature";
const std::string kUnterKeinem = "verifies under none of them";
const std::string kNullen = std::string(84, 'A') + "AA==";  // canonical, r = s = 0
const std::vector<std::string> kMitEins = {"--sign-key", "{k:eins.pem}"};
const std::vector<std::string> kMitZwei = {"--sign-key", "{k:zwei.pem}"};
std::vector<std::string> signatur(const std::string& text) { return {"--signature", text}; }
std::vector<std::string> schluessel(const std::string& datei) {
    return {"--sign-key", "{k:" + datei + "}"};
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Stempeln,
    ::testing::Values(
        StempelFall{"vonFrueherOhneTabelle", Art::ohneTabelle, "", "", {}, "", kOhne},
        StempelFall{"ohneSchluesselMitSignatur", Art::pe, "", "", kMitEins, "", kKeinePruefung},
        StempelFall{"ohneTabelleMitSignatur", Art::ohneTabelle, "", "", kMitEins, "",
                    kKeinePruefung},
        StempelFall{"markeHinterDemBildZaehltNicht", Art::markeDahinter, "eins", "", {}, "", kOhne},
        StempelFall{
            "signiertMitDemSchluessel", Art::pe, "eins", "", kMitEins, "",
            "service keys: slot 1 ({f:eins})\nsignature: verifies under slot 1 ({f:eins})\n"},
        StempelFall{
            "zweiterSchluessel", Art::pe, "eins", "zwei", kMitZwei, "",
            "service keys: slot 1 ({f:eins}), slot 2 ({f:zwei})\nsignature: verifies under slot 2 ({f:zwei})\n"},
        StempelFall{
            "nurDerZweitePlatz", Art::pe, "", "zwei", kMitZwei, "",
            "service keys: slot 2 ({f:zwei})\nsignature: verifies under slot 2 ({f:zwei})\n"},
        StempelFall{
            "linux", Art::elf, "eins", "", kMitEins, "",
            "service keys: slot 1 ({f:eins})\nsignature: verifies under slot 1 ({f:eins})\n"},
        StempelFall{
            "authenticodeSigniert", Art::signiert, "zwei", "eins", kMitEins, "",
            "service keys: slot 1 ({f:zwei}), slot 2 ({f:eins})\nsignature: verifies under slot 2 ({f:eins})\n"},
        StempelFall{"ohneSignatur",
                    Art::pe,
                    "eins",
                    "",
                    {},
                    "the launcher has service keys, slot 1 ({f:eins}), and " + kOhneSignatur,
                    ""},
        StempelFall{"linuxOhneSignatur", Art::elf, "eins", "", {}, kOhneSignatur, ""},
        StempelFall{
            "authenticodeOhneSignatur", Art::signiert, "eins", "zwei", {}, kOhneSignatur, ""},
        StempelFall{"fremderSchluessel", Art::pe, "eins", "", kMitZwei, kUnterKeinem, ""},
        StempelFall{"nullenAlsSignatur", Art::pe, "eins", "zwei", signatur(kNullen), kUnterKeinem,
                    ""},
        StempelFall{
            "zweiMarken", Art::zweiMarken, "eins", "", kMitEins,
            "damaged service key table: its marker stands twice in the image, at bytes 576 and 832",
            ""},
        StempelFall{
            "tabelleAmBildende", Art::abgeschnitten, "eins", "", kMitEins,
            "damaged service key table: the image ends at byte 1024, within its slots (bytes 944 to 1074)",
            ""},
        StempelFall{"keinPunkt", Art::pe, "eins", "muell", kMitEins,
                    "damaged service key table: slot 2 is neither empty nor a P-256 public key",
                    ""},
        StempelFall{"beideSignaturOptionen",
                    Art::pe,
                    "eins",
                    "",
                    {"--sign-key", "{k:eins.pem}", "--signature", kNullen},
                    "--sign-key and --signature exclude each other",
                    ""},
        StempelFall{
            "signaturZuKurz", Art::ohneTabelle, "", "", signatur(kNullen.substr(1)),
            "malformed signature: the signature is not the padded Base64 of 64 bytes in its one spelling (88 characters)",
            ""},
        StempelFall{"signaturOhneFuellung", Art::ohneTabelle, "", "",
                    signatur(std::string(86, 'A')), "malformed signature", ""},
        StempelFall{"signaturMitGesetztenRestbits", Art::ohneTabelle, "", "",
                    signatur(std::string(84, 'A') + "AB=="), "malformed signature", ""},
        StempelFall{"signaturImUrlAlphabet", Art::ohneTabelle, "", "",
                    signatur("-_" + kNullen.substr(2)), "malformed signature", ""},
        StempelFall{"signaturMitZeilenbruch", Art::ohneTabelle, "", "",
                    signatur(kNullen.substr(0, 44) + "\n" + kNullen.substr(44)),
                    "malformed signature", ""},
        StempelFall{"rsaSchluessel", Art::pe, "eins", "", schluessel("rsa.pem"),
                    "unusable signing key in {k:rsa.pem}: an RSA key, not a P-256 EC key", ""},
        StempelFall{"andereKurve", Art::pe, "eins", "", schluessel("p384.pem"),
                    "an EC key on the curve secp384r1, not on P-256", ""},
        StempelFall{"ed25519", Art::pe, "eins", "", schluessel("ed25519.pem"),
                    "an ED25519 key, not a P-256 EC key", ""},
        StempelFall{"verschluesselt", Art::pe, "eins", "", schluessel("verschluesselt.pem"),
                    "an encrypted private key; the tool takes only an unencrypted one", ""},
        StempelFall{"verschluesseltSec1", Art::pe, "eins", "",
                    schluessel("verschluesselt-sec1.pem"), "an encrypted private key", ""},
        StempelFall{"oeffentlicherSchluessel", Art::pe, "eins", "", schluessel("eins.pub"),
                    "unusable signing key in {k:eins.pub}: no PEM private key", ""},
        StempelFall{"schluesselFehlt", Art::pe, "eins", "", schluessel("fehlt.pem"),
                    "cannot open signing key file", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel::stempel
