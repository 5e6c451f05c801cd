// The launcher's messages end to end: with a display the first dialog program on PATH shows the
// text and is waited for; without a display, or without a dialog program, the text goes to
// standard error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fall.h"

namespace quendrel::e2e {
namespace {

constexpr const char* kKeineAdresse =
    "Diese Datei enthält keine Serveradresse.\n\n"
    "Bitte die App erneut von der Quendrel-Seite herunterladen.";
constexpr const char* kEingerichtet =
    "Quendrel wurde eingerichtet.\n\n"
    "Ab jetzt startest du die App über das Symbol im Anwendungsmenü oder auf dem Desktop. "
    "Die heruntergeladene Datei kannst du löschen.";

std::vector<std::string> zenityArgumente(const std::string& text) {
    return {"--info", "--no-markup", "--title=Quendrel", "--text=" + text};
}
std::vector<std::string> kdialogArgumente(const std::string& text) {
    return {"--title", "Quendrel", "--msgbox", text};
}

struct Anzeige {
    const char* name;
    const char* display;               // DISPLAY, or nullptr for undefined
    const char* wayland;               // WAYLAND_DISPLAY, likewise
    std::vector<const char*> dialoge;  // dialog programs on PATH
    const char* gezeigtVon;            // the dialog that shows it; nullptr: standard error
};

void PrintTo(const Anzeige& a, std::ostream* aus) { *aus << a.name; }

std::optional<std::string> wert(const char* w) {
    return w ? std::optional<std::string>(w) : std::nullopt;
}

class Meldung : public ::testing::TestWithParam<Anzeige> {};

TEST_P(Meldung, KeineAdresse) {
    const Anzeige& a = GetParam();
    Fall fall;
    fall.umgebungSetzen("DISPLAY", wert(a.display));
    fall.umgebungSetzen("WAYLAND_DISPLAY", wert(a.wayland));
    for (const char* dialog : a.dialoge) fall.standIn(dialog);
    fall.launcherAblegen();

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0);
    if (!a.gezeigtVon) {
        EXPECT_EQ(lauf.fehler, std::string(kKeineAdresse) + "\n");
        EXPECT_TRUE(lauf.ereignisse.empty()) << lauf.bericht();
        return;
    }
    EXPECT_EQ(lauf.fehler, "");
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 1u) << lauf.bericht();
    const Ereignis& d = starts[0];
    EXPECT_EQ(d.programm, fall.pfad(std::string("bin/") + a.gezeigtVon));
    EXPECT_EQ(d.argumente, std::string_view(a.gezeigtVon) == "zenity"
                               ? zenityArgumente(kKeineAdresse)
                               : kdialogArgumente(kKeineAdresse));
    EXPECT_TRUE(d.stdinNull && d.stdoutNull && d.stderrNull) << d.roh;
    // The dialog reaches the same display.
    EXPECT_EQ(d.umgebung.count("DISPLAY"), a.display ? 1u : 0u) << d.roh;
    EXPECT_TRUE(lauf.endeVorLauncher(d)) << "waited for: " << lauf.bericht();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Anzeigen, Meldung,
    ::testing::Values(
        Anzeige{"OhneAnzeige", nullptr, nullptr, {"zenity", "kdialog"}, nullptr},
        Anzeige{"X11MitZenity", ":7", nullptr, {"zenity"}, "zenity"},
        Anzeige{"WaylandMitZenity", nullptr, "wayland-0", {"zenity"}, "zenity"},
        Anzeige{"ZenityVorKdialog", ":7", "wayland-0", {"kdialog", "zenity"}, "zenity"},
        Anzeige{"NurKdialog", ":7", nullptr, {"kdialog"}, "kdialog"},
        Anzeige{"AnzeigeOhneDialog", ":7", nullptr, {}, nullptr}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// A dialog that ends in failure (no display it could reach, for one) has shown nothing.
TEST(Meldung, ScheiternderDialogGehtAufDieStandardfehlerausgabe) {
    Fall fall;
    fall.umgebungSetzen("DISPLAY", ":7");
    fall.standIn("zenity", "", 255);
    fall.launcherAblegen();

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.starts("zenity").size(), 1u) << lauf.bericht();
    EXPECT_EQ(lauf.fehler, std::string(kKeineAdresse) + "\n");
}

// A display without a dialog program: the desktop's notification service shows the text, through
// notify-send where it is, else through gdbus; only when that fails, standard error.
TEST(Meldung, OhneDialogprogrammDieBenachrichtigung) {
    const std::vector<std::string> notifyArgumente = {"--app-name=Quendrel",
                                                      "--icon=quendrel",
                                                      "--hint=string:desktop-entry:quendrel",
                                                      "--",
                                                      "Quendrel",
                                                      kKeineAdresse};
    struct Dienst {
        const char* name;
        std::vector<std::pair<const char*, int>> standIns;  // name, exit status
        std::vector<const char*> gestartet;
        bool aufStandardfehler;
    };
    const Dienst dienste[] = {
        {"notify-send", {{"notify-send", 0}, {"gdbus", 0}}, {"notify-send"}, false},
        {"gdbus alone", {{"gdbus", 0}}, {"gdbus"}, false},
        {"both fail", {{"notify-send", 1}, {"gdbus", 1}}, {"notify-send", "gdbus"}, true},
    };
    for (const auto& d : dienste) {
        SCOPED_TRACE(d.name);
        Fall fall;
        fall.umgebungSetzen("WAYLAND_DISPLAY", "wayland-0");
        for (const auto& [name, status] : d.standIns) fall.standIn(name, "", status);
        fall.launcherAblegen();

        const Lauf lauf = fall.starten();

        ASSERT_TRUE(lauf.beendet) << lauf.bericht();
        const auto starts = lauf.starts();
        ASSERT_EQ(starts.size(), d.gestartet.size()) << lauf.bericht();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(starts[i].name, d.gestartet[i]);
            EXPECT_TRUE(lauf.endeVorLauncher(starts[i])) << "waited for: " << lauf.bericht();
        }
        if (starts[0].name == "notify-send") {
            EXPECT_EQ(starts[0].argumente, notifyArgumente);
        }
        if (starts.back().name == "gdbus") {
            const auto& a = starts.back().argumente;
            ASSERT_EQ(a.size(), 16u) << starts.back().roh;
            EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 8),
                      (std::vector<std::string>{"call", "--session", "--dest",
                                                "org.freedesktop.Notifications", "--object-path",
                                                "/org/freedesktop/Notifications", "--method",
                                                "org.freedesktop.Notifications.Notify"}));
            EXPECT_EQ(a[12],
                      "'Diese Datei enthält keine Serveradresse.\\n\\n"
                      "Bitte die App erneut von der Quendrel-Seite herunterladen.'");
            EXPECT_EQ(a[14], "@a{sv} {'desktop-entry': <'quendrel'>}");
        }
        EXPECT_EQ(lauf.fehler, d.aufStandardfehler ? std::string(kKeineAdresse) + "\n" : "");
    }
}

// A notification program that does not reach the service in time is killed, and the next way
// taken: here notify-send would run on for five seconds, and the launcher gives it three.
TEST(Meldung, BenachrichtigungNachDerFristAbgebrochen) {
    Fall fall;
    fall.umgebungSetzen("WAYLAND_DISPLAY", "wayland-0");
    fall.halten(fall.standIn("notify-send"));
    fall.standIn("gdbus");
    fall.launcherAblegen();

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    const auto starts = lauf.starts();
    ASSERT_EQ(starts.size(), 2u) << lauf.bericht();
    EXPECT_EQ(starts[0].name, "notify-send");
    EXPECT_EQ(starts[1].name, "gdbus");
    EXPECT_FALSE(lauf.endeVorLauncher(starts[0])) << "killed, not ended: " << lauf.bericht();
    EXPECT_TRUE(lauf.endeVorLauncher(starts[1])) << lauf.bericht();
    EXPECT_EQ(lauf.fehler, "");
}

// The installed message is shown and dismissed before the app window opens.
TEST(Meldung, EingerichtetVorDemAppFenster) {
    Fall fall;
    fall.umgebungSetzen("DISPLAY", ":7");
    fall.standIn("zenity");
    fall.launcherAblegen(kDownload, endBlock(R"({"url":"https://q.example"})"));

    const Lauf lauf = fall.starten();

    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.fehler, "");
    const auto zenity = lauf.starts("zenity");
    ASSERT_EQ(zenity.size(), 1u) << lauf.bericht();
    EXPECT_EQ(zenity[0].argumente, zenityArgumente(kEingerichtet));
    const auto starts = lauf.starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().name, "xdg-open") << lauf.bericht();
    std::size_t zenityEnde = lauf.ereignisse.size(), oeffnen = 0;
    for (std::size_t i = 0; i < lauf.ereignisse.size(); ++i) {
        const Ereignis& e = lauf.ereignisse[i];
        if (e.art == Ereignis::Art::ende && e.pid == zenity[0].pid) zenityEnde = i;
        if (e.art == Ereignis::Art::start && e.name == "xdg-open") oeffnen = i;
    }
    EXPECT_LT(zenityEnde, oeffnen) << lauf.bericht();
}

}  // namespace
}  // namespace quendrel::e2e
