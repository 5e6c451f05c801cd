// Messages on Linux: a dialog program where there is a display, else standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake_linux_system.h"
#include "linux_meldung.h"

namespace quendrel {
namespace {

using test::FakeLinuxSystem;
using Frist = std::optional<std::chrono::milliseconds>;

// A notification program gets three seconds to reach the service; a dialog waits for the user.
constexpr std::chrono::milliseconds kDreiSekunden{3000};

// Markup and quotes that a dialog must show as they are, and a line break.
constexpr const char* kText = "Zeile <b>eins</b> & \"zwei\"\n\n'drei' $HOME";

// With zenity and kdialog both installed zenity must win, although the first case lists kdialog
// before it. Each case expects a single start, so a second dialog after the first also counts as a
// failure.
TEST(Meldung, DialogProgrammMitAnzeige) {
    struct Fall {
        const char* name;
        std::vector<std::pair<const char*, const char*>> umgebung;
        std::vector<const char*> programme;
        Start erwartet;
    };
    // The text travels as one argument of a list, so its quotes and $HOME need no escaping.
    // Without --no-markup zenity would read the <b> and the & as Pango markup instead of showing
    // them.
    const Start zenity{
        .programm = "/usr/bin/zenity",
        .argumente = {"--info", "--no-markup", "--title=Quendrel", std::string("--text=") + kText},
        .warten = Warten::bisEnde};
    // kdialog takes the message as the value of --msgbox, so kText must stand directly behind it.
    const Start kdialog{.programm = "/usr/bin/kdialog",
                        .argumente = {"--title", "Quendrel", "--msgbox", kText},
                        .warten = Warten::bisEnde};
    // The third case holds the rule for empty variables: DISPLAY set to "" does not count as a
    // display, but it must not hide a usable WAYLAND_DISPLAY either.
    const Fall faelle[] = {
        {"X11, both there", {{"DISPLAY", ":0"}}, {"/usr/bin/kdialog", "/usr/bin/zenity"}, zenity},
        {"Wayland, kdialog only",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {"/usr/bin/kdialog"},
         kdialog},
        {"an empty DISPLAY beside Wayland",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {"/usr/bin/zenity"},
         zenity},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeLinuxSystem system;
        // No case installs anything in /usr/local/bin, so the search has to go on to the second
        // entry to find the program.
        system.setzeUmgebung("PATH", "/usr/local/bin:/usr/bin");
        for (const auto& [name, wert] : fall.umgebung) system.setzeUmgebung(name, wert);
        for (const char* p : fall.programme) system.programm(p);

        linuxstufe::meldung(system, kText);

        // Asserted rather than expected, because the lines below index the first start and its
        // time limit.
        ASSERT_EQ(system.starts.size(), 1u);
        EXPECT_EQ(system.starts[0].programm, fall.erwartet.programm);
        EXPECT_EQ(system.starts[0].argumente, fall.erwartet.argumente);
        EXPECT_EQ(system.starts[0].warten, Warten::bisEnde);
        // fristen runs parallel to starts. An empty optional means no time limit, unlike the three
        // seconds that the notification programs get.
        EXPECT_EQ(system.fristen[0], Frist()) << "a dialog waits for the user";
        EXPECT_TRUE(system.fehlerAusgabe.empty());
    }
}

// Without a dialog program the desktop's notification service shows it: notify-send where it is
// installed, else its D-Bus interface through gdbus, each value typed as gdbus parses it; each
// with a time limit, and the menu entry's ID as the hint that ties it to the app.
TEST(Meldung, OhneDialogprogrammDieBenachrichtigung) {
    // The "--" ends the options, so that a message beginning with a dash is still taken as text.
    // The summary and the body follow it in that order.
    const Start notify{
        .programm = "/usr/bin/notify-send",
        .argumente = {"--app-name=Quendrel", "--icon=quendrel",
                      "--hint=string:desktop-entry:quendrel", "--", "Quendrel", kText},
        .warten = Warten::bisEnde};
    // gdbus reads each parameter of the method as GVariant text. The body therefore stands in
    // single quotes with its line breaks written as \n and its own single quotes as \', while the
    // double quotes, the markup and $HOME stay as they are. The empty list needs its type, @as,
    // because nothing in it shows one.
    const Start gdbus{.programm = "/usr/bin/gdbus",
                      .argumente = {"call", "--session", "--dest", "org.freedesktop.Notifications",
                                    "--object-path", "/org/freedesktop/Notifications", "--method",
                                    "org.freedesktop.Notifications.Notify", "'Quendrel'",
                                    "uint32 0", "'quendrel'", "'Quendrel'",
                                    "'Zeile <b>eins</b> & \"zwei\"\\n\\n\\'drei\\' $HOME'",
                                    "@as []", "@a{sv} {'desktop-entry': <'quendrel'>}", "int32 -1"},
                      .warten = Warten::bisEnde};
    struct Fall {
        const char* name;
        std::vector<const char*> programme;
        std::set<std::string> scheitern;  // programs whose start fails
        std::vector<Start> erwartet;      // the starts, in order
        bool aufStandardfehler;           // whether the text went to standard error as well
    };
    // The order is fixed: gdbus starts only when notify-send is absent or fails. With "notify-send
    // fails" both appear in the starts, yet standard error stays empty because gdbus succeeded.
    const Fall faelle[] = {
        {"notify-send", {"/usr/bin/notify-send", "/usr/bin/gdbus"}, {}, {notify}, false},
        {"gdbus", {"/usr/bin/gdbus"}, {}, {gdbus}, false},
        {"notify-send fails",
         {"/usr/bin/notify-send", "/usr/bin/gdbus"},
         {"/usr/bin/notify-send"},
         {notify, gdbus},
         false},
        {"both fail",
         {"/usr/bin/notify-send", "/usr/bin/gdbus"},
         {"/usr/bin/notify-send", "/usr/bin/gdbus"},
         {notify, gdbus},
         true},
        {"neither", {}, {}, {}, true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeLinuxSystem system;
        system.setzeUmgebung("PATH", "/usr/local/bin:/usr/bin");
        // There is a display in each case here, so it is the lack of a dialog program alone that
        // leads to the notification.
        system.setzeUmgebung("WAYLAND_DISPLAY", "wayland-0");
        for (const char* p : fall.programme) system.programm(p);
        // Decides the result of each start by its program path. A failed start still counts in
        // system.starts, which is why "both fail" expects two entries.
        system.beimStart = [&](const Start& start) -> Ergebnis<Bytes> {
            if (fall.scheitern.count(start.programm)) return Fehler{"endete mit Status 1"};
            return Bytes{};
        };

        linuxstufe::meldung(system, kText);

        // The loop below indexes starts and fristen by the expected length, so the sizes must
        // agree before it runs.
        ASSERT_EQ(system.starts.size(), fall.erwartet.size());
        for (std::size_t i = 0; i < fall.erwartet.size(); ++i) {
            EXPECT_EQ(system.starts[i].programm, fall.erwartet[i].programm);
            EXPECT_EQ(system.starts[i].argumente, fall.erwartet[i].argumente);
            EXPECT_EQ(system.starts[i].warten, Warten::bisEnde);
            EXPECT_EQ(system.fristen[i], Frist(kDreiSekunden)) << system.starts[i].programm;
        }
        // Comparing the whole list also checks the count: after two failed programs the text
        // appears once, not once for each failure.
        EXPECT_EQ(system.fehlerAusgabe, fall.aufStandardfehler ? std::vector<std::string>{kText}
                                                               : std::vector<std::string>{});
    }
}

// A warning takes each program's own warning form; a notification of it is critical, so that the
// desktop keeps it until the user has seen it. Where nothing shows it, standard error has it.
TEST(Meldung, WarnungInDerWarnformJedesProgramms) {
    // The path serves three purposes: it labels the trace, names the only installed program and is
    // the program expected to start.
    struct Fall {
        const char* programm;
        std::vector<std::string> argumente;
    };
    // Against the plain message, --info becomes --warning and --msgbox becomes --sorry.
    // notify-send gains --urgency=critical ahead of the "--", and gdbus the urgency hint as a
    // byte. The arguments are compared as text, so the order of the two hints counts as well.
    const Fall faelle[] = {
        {"/usr/bin/zenity",
         {"--warning", "--no-markup", "--title=Quendrel", std::string("--text=") + kText}},
        {"/usr/bin/kdialog", {"--title", "Quendrel", "--sorry", kText}},
        {"/usr/bin/notify-send",
         {"--app-name=Quendrel", "--icon=quendrel", "--hint=string:desktop-entry:quendrel",
          "--urgency=critical", "--", "Quendrel", kText}},
        {"/usr/bin/gdbus",
         {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
          "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
          "'Quendrel'", "uint32 0", "'quendrel'", "'Quendrel'",
          "'Zeile <b>eins</b> & \"zwei\"\\n\\n\\'drei\\' $HOME'", "@as []",
          "@a{sv} {'urgency': <byte 2>, 'desktop-entry': <'quendrel'>}", "int32 -1"}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.programm);
        FakeLinuxSystem system;
        system.setzeUmgebung("PATH", "/usr/bin");
        // The dialogs need a display. notify-send and gdbus are reached in spite of it because
        // each is the only program installed in its case.
        system.setzeUmgebung("DISPLAY", ":0");
        system.programm(fall.programm);

        linuxstufe::meldung(system, kText, linuxstufe::MeldungsArt::warnung);

        ASSERT_EQ(system.starts.size(), 1u);
        EXPECT_EQ(system.starts[0].programm, fall.programm);
        EXPECT_EQ(system.starts[0].argumente, fall.argumente);
        EXPECT_TRUE(system.fehlerAusgabe.empty());
    }
    // This system gets no PATH, no display and no program, so the warning has nowhere else to go.
    FakeLinuxSystem ohneAnzeige;
    linuxstufe::meldung(ohneAnzeige, kText, linuxstufe::MeldungsArt::warnung);
    EXPECT_EQ(ohneAnzeige.fehlerAusgabe, std::vector<std::string>{kText});
}

// Whatever keeps the dialog from showing, the text must reach standard error unchanged and once.
// No case installs a notification program, which would otherwise take the message first.
TEST(Meldung, SonstAufDieStandardFehlerausgabe) {
    struct Fall {
        const char* name;
        std::vector<std::pair<const char*, const char*>> umgebung;
        std::vector<const char*> programme;
        // Tells the last case, where a dialog is tried and fails, from the others, which must
        // start nothing at all.
        bool startetDialog;
    };
    const Fall faelle[] = {
        {"no display", {}, {"/usr/bin/zenity", "/usr/bin/kdialog"}, false},
        {"empty display variables",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         {"/usr/bin/zenity"},
         false},
        {"no dialog program", {{"DISPLAY", ":0"}}, {}, false},
        {"only in the current folder", {{"DISPLAY", ":0"}}, {"/home/ana/zenity"}, false},
        {"the dialog fails", {{"DISPLAY", ":0"}}, {"/usr/bin/zenity"}, true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        FakeLinuxSystem system;
        system.aktuellerOrdnerWert = "/home/ana";
        // The empty first entry and the "." both stand for the current folder by the usual PATH
        // rules. The search must pass over both, or the zenity in /home/ana would be started from
        // wherever the user happens to be.
        system.setzeUmgebung("PATH", ":.:/usr/bin");
        for (const auto& [name, wert] : fall.umgebung) system.setzeUmgebung(name, wert);
        for (const char* p : fall.programme) system.programm(p);
        // Fails whatever is started. Only the last case gets as far as a start, so the others are
        // not affected.
        system.beimStart = [](const Start&) -> Ergebnis<Bytes> {
            return Fehler{"„zenity“: Anzeige nicht erreichbar"};
        };

        linuxstufe::meldung(system, kText);

        EXPECT_EQ(system.starts.size(), fall.startetDialog ? 1u : 0u);
        EXPECT_EQ(system.fehlerAusgabe, std::vector<std::string>{kText});
        // The last event logged is the output itself, so in the failing case it comes after the
        // attempt to start the dialog.
        EXPECT_EQ(system.protokoll.back(), std::string("stderr ") + kText);
    }
}

}  // namespace
}  // namespace quendrel
