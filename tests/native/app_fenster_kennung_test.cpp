// The Windows AppUserModelID of the app window, by the browser's own rule (its shell integration's
// id for an app, its installer's joining of parts, its application name from the URL): the base id
// of each install, the parts shortened to fit 64 characters, the profile part, and no id for a
// browser whose base id is not known. Also the profile's name both systems' ids end in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app_fenster_kennung.h"

namespace quendrel::fenster_kennung {
namespace {

constexpr const char* kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
constexpr const char* kProfil = "C:\\Users\\ana\\AppData\\Roaming\\Quendrel\\Profil";

TEST(AppModellKennung, NachDerRegelDesBrowsers) {
    struct Fall {
        const char* adresse;
        const char* profil;
        const char* kennung;
    };
    const Fall faelle[] = {
        // Three parts of at most 20 characters: the 21 of "chat.example.org_/app" lose the
        // middle 'l' (first 10, last 10).
        {"https://chat.example.org/app", "Default", "Chrome.chat.exampe.org_/app.Profil.Default"},
        // No scheme, port, query or fragment; the path's slash stays.
        {"https://localhost:8443/app", "Default", "Chrome.localhost_/app.Profil.Default"},
        {"HTTPS://User@LocalHost:8443/app?x=1#y", "Default",
         "Chrome.localhost_/app.Profil.Default"},
        // A part of exactly 20 stays whole.
        {"https://abcdefghijklmno/app", "Default", "Chrome.abcdefghijklmno_/app.Profil.Default"},
        {"https://sehr-lange-namen.beispiel.example/pfad/zur/app", "Default",
         "Chrome.sehr-langead/zur/app.Profil.Default"},
        // The profile part keeps only ASCII letters, digits and '.'; a long one is shortened too.
        {"https://localhost/app", "Profile 1", "Chrome.localhost_/app.Profil.Profile1"},
        {"https://localhost/app", "Büro Österreich 2",
         "Chrome.localhost_/app.Profil.Brosterreich2"},
        {"https://localhost/app", "Ein sehr langer Profilname",
         "Chrome.localhost_/app.Profil.EinProfilname"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(appModellKennung(kChrome, f.adresse, kProfil, f.profil), f.kennung) << f.adresse;
    }
}

TEST(AppModellKennung, KeineFuerEinenAbgelehntenHost) {
    // Escapes that undo into a control character or a space: the browser opens no window.
    for (const char* adresse : {"https://a%1Eb.example/app", "https://a%20b.example/app",
                                "https://a%7Fb.example/app", "https://%00/app"}) {
        EXPECT_EQ(appModellKennung(kChrome, adresse, kProfil, "Default"), std::nullopt) << adresse;
    }
    // In the path they stay escaped.
    EXPECT_EQ(appModellKennung(kChrome, "https://a.example/%1E%20", kProfil, "Default"),
              "Chrome.a.example_/%1E%20.Profil.Default");
}

TEST(AppModellKennung, BasisKennungDerInstallation) {
    struct Fall {
        const char* programm;
        const char* basis;  // nullptr: none
    };
    const Fall faelle[] = {
        {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "Chrome"},
        {"C:\\Program Files\\Google\\Chrome Beta\\Application\\chrome.exe", "ChromeBeta"},
        {"C:\\Program Files\\Google\\Chrome Dev\\Application\\chrome.exe", "ChromeDev"},
        {"C:\\Users\\ana\\AppData\\Local\\Google\\Chrome SxS\\Application\\chrome.exe",
         "ChromeCanary"},
        {"C:\\Users\\ana\\AppData\\Local\\Chromium\\Application\\chrome.exe", "Chromium"},
        {"D:\\Tools\\Chromium\\Application\\chrome.exe", "Chromium"},
        {"C:\\Program Files\\BraveSoftware\\Brave-Browser\\Application\\brave.exe", "Brave"},
        {"C:\\Program Files\\BraveSoftware\\Brave-Browser-Beta\\Application\\brave.exe",
         "BraveBeta"},
        {"C:\\Program Files\\BraveSoftware\\Brave-Browser-Dev\\Application\\brave.exe", "BraveDev"},
        {"C:\\Program Files\\BraveSoftware\\Brave-Browser-Nightly\\Application\\brave.exe",
         "BraveNightly"},
        {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "MSEdge"},
        // Letter case and separators as the system takes them.
        {"c:/program files/GOOGLE/chrome/APPLICATION/chrome.exe", "Chrome"},
        {"\\\\server\\share\\Google\\Chrome\\Application\\chrome.exe", "Chrome"},
        // No guess for the others.
        {"C:\\Program Files\\Vivaldi\\Application\\vivaldi.exe", nullptr},
        {"C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application\\msedge.exe", nullptr},
        {"C:\\Program Files\\Other\\Chrome\\Application\\chrome.exe", nullptr},
        {"C:\\Program Files\\Google\\Chrome\\chrome.exe", nullptr},
        {"C:\\Google\\Chrome\\Application", nullptr},
        {"Application\\chrome.exe", nullptr},
        {"chrome.exe", nullptr},
        {"", nullptr},
    };
    for (const auto& f : faelle) {
        const auto basis = basisKennung(f.programm);
        if (f.basis) {
            EXPECT_EQ(basis, std::optional<std::string_view>(f.basis)) << f.programm;
            EXPECT_EQ(appModellKennung(f.programm, "https://localhost/app", kProfil, "Default"),
                      std::string(f.basis) + ".localhost_/app.Profil.Default");
        } else {
            EXPECT_EQ(basis, std::nullopt) << f.programm;
            EXPECT_EQ(appModellKennung(f.programm, "https://localhost/app", kProfil, "Default"),
                      std::nullopt);
        }
    }
}

TEST(AppModellKennung, TeileVerbinden) {
    // The browser's own installer tests: short parts joined as they are, one part shortened in
    // its middle; then spaces as '_' and the share of two parts (31 each).
    EXPECT_EQ(verbinden({"Chrome.gab", "Default", "Test"}), "Chrome.gab.Default.Test");
    EXPECT_EQ(verbinden({"I_have_null_terminator_in_middle", "Default", "Test"}),
              "I_have_nul_in_middle.Default.Test");
    EXPECT_EQ(verbinden({"a b", "c"}), "a_b.c");
    EXPECT_EQ(verbinden({std::string(40, 'x') + "ENDE", "k"}),
              std::string(15, 'x') + std::string(12, 'x') + "ENDE" + ".k");
    EXPECT_EQ(verbinden({std::string(64, 'a')}), std::string(64, 'a'));
    EXPECT_EQ(verbinden({std::string(65, 'a') + "z"}).size(), 64u);
}

TEST(AppModellKennung, ProfilNameAusDemBrowserBefehl) {
    EXPECT_EQ(profilName({kChrome}, "\\/"), "Default");
    EXPECT_EQ(
        profilName({kChrome, "--profile-directory=A", "--profile-directory=Profile 3"}, "\\/"),
        "Profile 3");
    EXPECT_EQ(profilName({kChrome, "--profile-directory=Profile 4\\Arbeit"}, "\\/"), "Arbeit");
    EXPECT_EQ(profilName({kChrome, "--profile-directory=Profile 4\\Arbeit"}, "/"),
              "Profile 4\\Arbeit");
}

}  // namespace
}  // namespace quendrel::fenster_kennung
