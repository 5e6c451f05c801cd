// The app window on Windows: the shortcut is matched to the window by the browser's own means, so
// the stages prepare nothing before the browser starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_fenster.h"
#include "fake_system.h"
#include "windows_stufen.h"

namespace quendrel {
namespace {

TEST(AppFensterVorbereitung, WindowsTutNichtsZwischenProfilUndStart) {
    test::FakeSystem system;
    system.setzeUmgebung("ProgramFiles", "C:\\Program Files");
    system.setzeUmgebung("APPDATA", "C:\\Users\\ana\\AppData\\Roaming");
    const std::string edge = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
    system.datei(edge, "MZ");
    WindowsStufen stufen(system);
    ASSERT_TRUE(appFensterOeffnen(system, stufen, "https://LocalHost:8443", ""));
    const auto& p = system.protokoll;
    const auto profil =
        std::find(p.begin(), p.end(),
                  std::string("ordner C:\\Users\\ana\\AppData\\Roaming\\Quendrel\\Profil"));
    ASSERT_NE(profil, p.end()) << ::testing::PrintToString(p);
    ASSERT_NE(profil + 1, p.end());
    EXPECT_EQ(*(profil + 1), "start " + edge);
}

}  // namespace
}  // namespace quendrel
