// Messages on Linux.
#include "linux_meldung.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "suchpfad.h"
#include "texte.h"

namespace quendrel::linuxstufe {
namespace {

// How long a notification program may take. A running notification service answers within
// milliseconds, and one that D-Bus has to start first within a second or so; a session whose
// service can be started but never comes would keep each program waiting for the bus's own
// limit (25 s) or longer, while the window is still to open. Three seconds leave a slow start
// room and keep the worst case, both programs in vain, at six. The dialogs have no limit: they
// wait for the user on purpose.
constexpr std::chrono::milliseconds kBenachrichtigungsFrist{3000};

// The menu entry's ID without ".desktop", by which the desktop ties a notification to the app
// (the "desktop-entry" hint notification services read).
constexpr const char* kDesktopEintrag = "quendrel";

bool gesetzt(LinuxDienste& system, const char* name) {
    return !system.umgebungsVariable(name).value_or("").empty();
}

// The dialog of the first dialog program on PATH; nothing when there is none.
std::optional<Start> dialog(LinuxDienste& system, const std::string& text, MeldungsArt art) {
    const bool warnung = art == MeldungsArt::warnung;
    if (std::string zenity = programmSuchen(system, "zenity"); !zenity.empty()) {
        return Start{.programm = std::move(zenity),
                     .argumente = {warnung ? "--warning" : "--info", "--no-markup",
                                   std::string("--title=") + kTitel, "--text=" + text},
                     .warten = Warten::bisEnde};
    }
    // kdialog's box with the warning sign and one button is "sorry"; "--warning" would ask.
    if (std::string kdialog = programmSuchen(system, "kdialog"); !kdialog.empty()) {
        return Start{.programm = std::move(kdialog),
                     .argumente = {"--title", kTitel, warnung ? "--sorry" : "--msgbox", text},
                     .warten = Warten::bisEnde};
    }
    return std::nullopt;
}

// A text as a GVariant string literal, which gdbus parses each argument as: in single quotes,
// with the quote, the backslash and the line breaks escaped.
std::string gvariantText(std::string_view text) {
    std::string r = "'";
    for (const char c : text) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\'': r += "\\'"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            default: r += c;
        }
    }
    return r + "'";
}

// The desktop's notification service, for a desktop without a dialog program: through
// notify-send where it is installed, else through the service's own interface, which gdbus
// (part of GLib's tools, there on most desktops) calls directly. Each value is typed, so that
// the call reads the same whether or not the service tells its argument types.
// A warning is critical: the desktop keeps it on screen until the user has seen it.
std::vector<Start> benachrichtigungen(LinuxDienste& system, const std::string& text,
                                      MeldungsArt art) {
    const bool warnung = art == MeldungsArt::warnung;
    std::vector<Start> starts;
    if (std::string notify = programmSuchen(system, "notify-send"); !notify.empty()) {
        Start start{.programm = std::move(notify),
                    .argumente = {std::string("--app-name=") + kTitel, "--icon=quendrel",
                                  std::string("--hint=string:desktop-entry:") + kDesktopEintrag},
                    .warten = Warten::bisEnde};
        if (warnung) start.argumente.push_back("--urgency=critical");
        start.argumente.insert(start.argumente.end(), {"--", kTitel, text});
        starts.push_back(std::move(start));
    }
    if (std::string gdbus = programmSuchen(system, "gdbus"); !gdbus.empty()) {
        const std::string hinweise = std::string("@a{sv} {") +
                                     (warnung ? "'urgency': <byte 2>, " : "") +
                                     "'desktop-entry': <" + gvariantText(kDesktopEintrag) + ">}";
        starts.push_back(
            {.programm = std::move(gdbus),
             .argumente = {"call", "--session", "--dest", "org.freedesktop.Notifications",
                           "--object-path", "/org/freedesktop/Notifications", "--method",
                           "org.freedesktop.Notifications.Notify", gvariantText(kTitel), "uint32 0",
                           gvariantText("quendrel"), gvariantText(kTitel), gvariantText(text),
                           "@as []", hinweise, "int32 -1"},
             .warten = Warten::bisEnde});
    }
    return starts;
}

}  // namespace

bool anzeigeDa(LinuxDienste& system) {
    return gesetzt(system, "DISPLAY") || gesetzt(system, "WAYLAND_DISPLAY");
}

// A dialog that could not be started, or that ended in failure (no display it could reach, for
// one), has shown nothing: the text then goes to standard error, where a terminal may show it.
// A dialog closed by its window button also ends with status 1; the text on standard error is
// then only said twice. Without a dialog program the notification service shows it; a
// notification does not wait for the user.
void meldung(LinuxDienste& system, const std::string& text, MeldungsArt art) {
    if (anzeigeDa(system)) {
        if (auto start = dialog(system, text, art)) {
            if (system.starten(*start)) return;
        } else {
            for (const Start& start : benachrichtigungen(system, text, art)) {
                if (system.befristetStarten(start, kBenachrichtigungsFrist)) return;
            }
        }
    }
    system.fehlerAusgeben(text);
}

}  // namespace quendrel::linuxstufe
