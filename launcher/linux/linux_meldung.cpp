// Messages on Linux.
#include "linux_meldung.h"

#include <optional>

#include "suchpfad.h"
#include "texte.h"

namespace quendrel::linuxstufe {
namespace {

bool gesetzt(LinuxDienste& system, const char* name) {
    return !system.umgebungsVariable(name).value_or("").empty();
}

// The dialog of the first dialog program on PATH; nothing when there is none.
std::optional<Start> dialog(LinuxDienste& system, const std::string& text) {
    if (std::string zenity = programmSuchen(system, "zenity"); !zenity.empty()) {
        return Start{.programm = std::move(zenity),
                     .argumente = {"--info", "--no-markup", std::string("--title=") + kTitel,
                                   "--text=" + text},
                     .warten = Warten::bisEnde};
    }
    if (std::string kdialog = programmSuchen(system, "kdialog"); !kdialog.empty()) {
        return Start{.programm = std::move(kdialog),
                     .argumente = {"--title", kTitel, "--msgbox", text},
                     .warten = Warten::bisEnde};
    }
    return std::nullopt;
}

}  // namespace

// A dialog that could not be started, or that ended in failure (no display it could reach, for
// one), has shown nothing: the text then goes to standard error, where a terminal may show it.
// A dialog closed by its window button also ends with status 1; the text on standard error is
// then only said twice.
void meldung(LinuxDienste& system, const std::string& text) {
    if (gesetzt(system, "DISPLAY") || gesetzt(system, "WAYLAND_DISPLAY")) {
        if (auto start = dialog(system, text); start && system.starten(*start)) return;
    }
    system.fehlerAusgeben(text);
}

}  // namespace quendrel::linuxstufe
