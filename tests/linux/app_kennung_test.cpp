// The Wayland app id of the app window: the ids that Chromium 156 set (read from the
// compositor's log of set_app_id under weston), the browser's first word and the Chromium-family
// Flatpak ids. The host and path rule alone is in tests/native/kanonische_adresse_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "app_kennung.h"

namespace quendrel::app_kennung {
namespace {

TEST(AppKennung, WieChromiumSieSetzt) {
    struct Fall {
        const char* adresse;
        const char* kennung;
    };
    // Every row but the marked ones as Chromium 156 set it for --app=ADDRESS.
    const Fall faelle[] = {
        {"https://a.example/app", "chrome-a.example__app-Default"},
        {"https://LocalHost:8443/app", "chrome-localhost__app-Default"},
        {"https://A.Example:8443/App/Upper", "chrome-a.example__App_Upper-Default"},
        {"https://a.example:443/app", "chrome-a.example__app-Default"},
        {"https://user:pw@a.example/app", "chrome-a.example__app-Default"},
        {"HTTP://a.example/app", "chrome-a.example__app-Default"},
        // The path percent-encoded as the parser does, escapes kept as written.
        {"https://a.example/Pfad mit Leer/app", "chrome-a.example__Pfad%20mit%20Leer_app-Default"},
        {"https://a.example/a~b*c:d|e\"f<g>h/app",
         "chrome-a.example__a~b_c_d%7Ce%22f%3Cg%3Eh_app-Default"},
        {"https://a.example/'{}`^[]/app", "chrome-a.example__'%7B%7D%60%5E[]_app-Default"},
        {"https://a.example/x;y=z,@!$&()+/app", "chrome-a.example__x;y=z,@!$&()+_app-Default"},
        {"https://a.example/a%2Fb/app", "chrome-a.example__a%2Fb_app-Default"},
        {"https://a.example/%7e%41/app", "chrome-a.example__%7e%41_app-Default"},
        {"https://a.example/%zz%/app", "chrome-a.example__%zz%_app-Default"},
        // Query and fragment are no part of it, so a URL with one ends the path there.
        {"https://a.example/?q=1/app", "chrome-a.example__-Default"},
        {"https://a.example/x#frag/app", "chrome-a.example__x-Default"},
        // Dot segments resolved, backslashes read as slashes, an empty segment kept.
        {"https://a.example/./x/../app", "chrome-a.example__app-Default"},
        {"https://a.example/x/%2e%2E/app", "chrome-a.example__app-Default"},
        {"https://a.example/x/%2e/app", "chrome-a.example__x_app-Default"},
        {"https://a.example\\x\\app", "chrome-a.example__x_app-Default"},
        {"https://a.example//app", "chrome-a.example___app-Default"},
        {"https://a.example/app.", "chrome-a.example__app.-Default"},
        // Hosts: escapes undone, IPv4 forms in dotted decimal, IPv6 with its colons replaced.
        {"https://%41.example/app", "chrome-a.example__app-Default"},
        {"https://_a.example/app", "chrome-_a.example__app-Default"},
        {"https://a_b.example/app", "chrome-a_b.example__app-Default"},
        {"https://a.example./app", "chrome-a.example.__app-Default"},
        {"https://127.0.0.1/app", "chrome-127.0.0.1__app-Default"},
        {"https://0x7f.1/app", "chrome-127.0.0.1__app-Default"},
        {"https://1.2.3/app", "chrome-1.2.0.3__app-Default"},
        {"https://[::1]:8443/app", "chrome-[__1]__app-Default"},
        {"https://[::ABCD]/app", "chrome-[__abcd]__app-Default"},
        // IPv6 in any spelling by its serialization: the first longest run of zeros compressed.
        {"https://[::ffff:127.0.0.1]:8443/app", "chrome-[__ffff_7f00_1]__app-Default"},
        {"https://[0:0::1]:8443/app", "chrome-[__1]__app-Default"},
        {"https://[::1.2.3.4]/app", "chrome-[__102_304]__app-Default"},
        {"https://[2001:DB8:0:0:1:0:0:1]/app", "chrome-[2001_db8__1_0_0_1]__app-Default"},
        {"https://[::9d48:0:0:0:cf42:d20a:745a]/app",
         "chrome-[0_9d48__cf42_d20a_745a]__app-Default"},
        {"https://[1:0:2:3:4:5:6:7]/app", "chrome-[1_0_2_3_4_5_6_7]__app-Default"},
        {"https://xn--bcher-kva.example/app", "chrome-xn--bcher-kva.example__app-Default"},
        {"https://xn--bcher-kva.localhost:8443/app", "chrome-xn--bcher-kva.localhost__app-Default"},
        // Derived: Chromium 156 opens no app window for an --app address beyond ASCII, so the
        // launcher hands it the ASCII form, and these are that form's ids.
        {"https://BÜCHER.example/app", "chrome-xn--bcher-kva.example__app-Default"},
        {"https://Ä.example/ä/app", "chrome-xn--4ca.example__%C3%A4_app-Default"},
        {"https://faß.example/app", "chrome-xn--fa-hia.example__app-Default"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(kennung("chrome", f.adresse, "Default"), f.kennung) << f.adresse;
    }
}

TEST(AppKennung, ProfilOrdner) {
    // Measured with --profile-directory="Profile 1".
    EXPECT_EQ(kennung("chrome", "https://a.example/app", "Profile 1"),
              "chrome-a.example__app-Profile_1");
    EXPECT_EQ(profilTeil("a/b:c"), "a_b_c");
}

TEST(AppKennung, ErstesWortDesBrowsers) {
    struct Fall {
        const char* browser;
        const char* wort;
    };
    // chrome measured with Chromium; the others from the browsers' public reports.
    const Fall faelle[] = {
        {"chromium", "chrome"},
        {"google-chrome-stable", "chrome"},
        {"org.chromium.Chromium flatpak", "chrome"},
        {"com.google.Chrome flatpak", "chrome"},
        {"microsoft-edge-stable", "msedge"},
        {"com.microsoft.Edge flatpak", "msedge"},
        {"brave-browser", "brave"},
        {"com.brave.Browser flatpak", "brave"},
        {"vivaldi-stable", "vivaldi"},
        {"", "chrome"},
    };
    for (const auto& f : faelle) EXPECT_EQ(wort(f.browser), f.wort) << f.browser;
}

TEST(AppKennung, ChromiumFlatpaks) {
    for (const char* id :
         {"com.google.Chrome", "com.google.ChromeDev", "org.chromium.Chromium",
          "com.microsoft.Edge", "com.microsoft.EdgeDev", "com.brave.Browser", "com.vivaldi.Vivaldi",
          "io.github.ungoogled_software.ungoogled_chromium"}) {
        EXPECT_TRUE(istChromiumFlatpak(id)) << id;
    }
    for (const char* id : {"org.mozilla.firefox", "org.gnome.Epiphany", "com.microsoft",
                           "com.google", "", "com.microsoft.edge"}) {
        EXPECT_FALSE(istChromiumFlatpak(id)) << id;
    }
}

}  // namespace
}  // namespace quendrel::app_kennung
