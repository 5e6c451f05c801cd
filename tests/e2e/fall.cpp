#include "fall.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "befehlszeile.h"
#include "dateien.h"
#include "fehler.h"
#include "ordner.h"
#include "pfad.h"
#include "pfade.h"
#include "prozesse.h"
#include "systemtext.h"
#include "text.h"

namespace quendrel::e2e {

namespace {

using stuetze::w;

// A value that is not an array yields an empty list. Elements that are not strings are kept as
// their JSON text, so ["a",1] becomes "a" and "1" and the positions stay right.
std::vector<std::string> texte(const nlohmann::json& feld) {
    std::vector<std::string> aus;
    if (feld.is_array())
        for (const auto& t : feld) aus.push_back(t.is_string() ? t.get<std::string>() : t.dump());
    return aus;
}

// Keeps the raw line before parsing, so a line that cannot be read still becomes an event and
// shows up in counts and reports. An unknown "art" likewise leaves the other fields at their
// defaults.
Ereignis ereignisLesen(const std::string& zeile) {
    Ereignis e;
    e.roh = zeile;
    // With exceptions switched off, broken JSON gives a discarded value, which the object check
    // below turns away together with arrays and plain numbers.
    const auto j = nlohmann::json::parse(zeile, nullptr, false);
    if (!j.is_object()) return e;
    const auto text = [&](const char* schluessel) {
        const auto it = j.find(schluessel);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
    };
    const std::string art = text("art");
    if (art == "start") {
        e.art = Ereignis::Art::start;
        e.programm = text("programm");
        // Before :: the compiler looks for namespaces and types only, so text::klein reaches the
        // namespace although the lambda text is in scope.
        e.name = text::klein(pfad::letzterTeil(e.programm));
        auto argv = texte(j.value("argv", nlohmann::json::array()));
        // The first element is the program's own name and is split off, so argumente holds just
        // what a test passes after it. The check keeps begin() + 1 valid when argv is missing or
        // empty.
        if (!argv.empty()) {
            e.argv0 = argv.front();
            e.argumente.assign(argv.begin() + 1, argv.end());
        }
        e.befehlszeile = text("befehlszeile");
        e.startFlags = j.value("flags", 0ul);
        e.fensterZustand = j.value("fenster", 0u);
        e.ordner = text("ordner");
        if (const auto it = j.find("umgebung"); it != j.end() && it->is_object())
            for (const auto& [name, wert] : it->items())
                if (wert.is_string()) e.umgebung[name] = wert.get<std::string>();
    } else if (art == "box") {
        e.art = Ereignis::Art::box;
        e.titel = text("titel");
        e.text = text("text");
        e.symbol = j.value("symbol", false);
        e.infoSymbol = j.value("infoSymbol", false);
        e.warnSymbol = j.value("warnSymbol", false);
        e.knoepfe = j.value("knoepfe", std::vector<int>{});
    }
    return e;
}

// Xvfb runs without a window manager, and Wine's X11 driver waits up to two seconds for one to
// confirm each managed window's withdrawal: every closed box would cost that. Unmanaged windows
// skip the wait. The driver reads the setting when a process starts, so it holds for all runs.
void fensterUnverwaltet() {
    static const bool erledigt = [] {
        // The size is in bytes and counts the terminating zero: two wide characters for "N".
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", REG_SZ, L"N",
                        2 * sizeof(wchar_t));
        return true;
    }();
    (void)erledigt;
}

}  // namespace

// Splits at line feeds and skips empty lines. For "a\n\nb" the pieces end at 1, 2 and 4: the
// middle one is empty and dropped, and the last counts although no line feed follows it.
std::vector<Ereignis> aufzeichnungLesen(std::string_view inhalt) {
    std::vector<Ereignis> ereignisse;
    std::size_t anfang = 0;
    while (anfang < inhalt.size()) {
        auto ende = inhalt.find('\n', anfang);
        if (ende == std::string_view::npos) ende = inhalt.size();
        if (ende > anfang)
            ereignisse.push_back(ereignisLesen(std::string(inhalt.substr(anfang, ende - anfang))));
        anfang = ende + 1;
    }
    return ereignisse;
}

// The JSON is inserted unchecked, so tests can also build damaged blocks with it.
std::string endBlock(std::string_view json) {
    return "\n#QAVR-ZIEL#" + std::string(json) + "#QAVR-ENDE#\n";
}

std::string quendrelExe() { return stuetze::windowsPfad(QUENDREL_EXE); }
std::string aufnehmerExe() { return stuetze::windowsPfad(QUENDREL_AUFNEHMER); }

Fall::Fall() {
    fensterUnverwaltet();
    // Process id and counter together keep the folders apart: the id between programs running at
    // once, the counter between cases within one program.
    static int zaehler = 0;
    const std::string basis = stuetze::tempOrdner() + "\\quendrel-e2e";
    // The result is ignored because the base folder usually exists already from an earlier case.
    CreateDirectoryW(w(basis).c_str(), nullptr);
    ordner_ =
        basis + "\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++zaehler);
    if (auto angelegt = stuetze::frischerOrdner(ordner_); !angelegt)
        throw std::runtime_error(angelegt.fehler());
    for (const char* unter : {"\\bin", "\\local", "\\roaming", "\\programs", "\\programs86",
                              "\\desktop", "\\startmenu", "\\work"})
        if (!CreateDirectoryW(w(ordner_ + unter).c_str(), nullptr))
            stuetze::scheitern("CreateDirectoryW " + ordner_ + unter);

    for (const char* name : {"rundll32.exe", "reg.exe"}) standInAblegen(name);
    shellOrdnerSetzen("desktop", "startmenu");

    const std::string system = stuetze::umgebungsWert("SystemRoot").value_or("");
    const std::string windows = system.empty() ? "C:\\windows" : system;
    umgebungSetzen("PATH", pfad("bin") + ";" + windows + "\\system32;" + windows);
    umgebungSetzen("PATHEXT", ".COM;.EXE;.BAT;.CMD");
    umgebungSetzen("NoDefaultCurrentDirectoryInExePath", std::nullopt);
    umgebungSetzen("LOCALAPPDATA", pfad("local"));
    umgebungSetzen("APPDATA", pfad("roaming"));
    umgebungSetzen("ProgramFiles", pfad("programs"));
    umgebungSetzen("ProgramW6432", pfad("programs"));
    umgebungSetzen("ProgramFiles(x86)", pfad("programs86"));
    umgebungSetzen("QUENDREL_RECORD_FILE", pfad("record.jsonl"));
}

// The redirections end first, so the shell folders no longer point into the case's folder when it
// is deleted. This happens before the check for keeping the folder, so a kept case restores them
// too.
Fall::~Fall() {
    desktop_.reset();
    programme_.reset();
    if (stuetze::umgebungsWert("QUENDREL_E2E_KEEP") == "1") return;
    stuetze::baumLoeschen(ordner_);
}

std::string Fall::pfad(std::string_view relativ) const {
    if (pfad::istAbsolut(relativ)) return std::string(relativ);
    return relativ.empty() ? ordner_ : ordner_ + "\\" + std::string(relativ);
}

void Fall::schreiben(std::string_view relativ, std::string_view bytes) const {
    const std::string ziel = pfad(relativ);
    std::filesystem::create_directories(std::filesystem::path(w(ziel)).parent_path());
    if (auto ok = stuetze::dateiSchreiben(ziel, bytes); !ok) throw std::runtime_error(ok.fehler());
}

std::optional<std::string> Fall::lesen(std::string_view relativ) const {
    auto inhalt = stuetze::dateiLesen(pfad(relativ));
    if (!inhalt) return std::nullopt;
    return std::move(inhalt).wert();
}

bool Fall::gibtEs(std::string_view relativ) const { return stuetze::gibtEs(pfad(relativ)); }

// Uses the error_code forms for opening and advancing, so a missing folder ends the loop at once
// with an empty list. The order is whatever the file system delivers; compare several names only
// after sorting.
std::vector<std::string> Fall::dateienUnter(std::string_view relativ) const {
    std::vector<std::string> dateien;
    const std::filesystem::path wurzel(w(pfad(relativ)));
    std::error_code fehler;
    for (auto it = std::filesystem::recursive_directory_iterator(wurzel, fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler))
        if (!it->is_directory())
            dateien.push_back(win::schmal(it->path().lexically_relative(wurzel).wstring()));
    return dateien;
}

// launcher_ changes only after the file has been written, and a later call replaces it:
// launcherStarten runs the last one placed.
std::string Fall::launcherAblegen(std::string_view relativ, std::string_view anhang,
                                  const std::string& bild) {
    auto bytes = stuetze::dateiLesen(bild.empty() ? quendrelExe() : bild);
    if (!bytes) throw std::runtime_error(bytes.fehler());
    schreiben(relativ, *bytes + std::string(anhang));
    launcher_ = pfad(relativ);
    return launcher_;
}

std::string Fall::standInAblegen(std::string_view name, std::string_view ausgabe, int status) {
    // The conditional yields a string_view, perhaps into a temporary string; that lives until pfad
    // has returned its own copy. "reg.exe" becomes bin\reg.exe, and its companions are
    // bin\reg.ausgabe and bin\reg.status.
    const std::string ziel =
        pfad(name.find('\\') == std::string_view::npos ? "bin\\" + std::string(name) : name);
    std::filesystem::create_directories(std::filesystem::path(w(ziel)).parent_path());
    if (!CopyFileW(w(aufnehmerExe()).c_str(), w(ziel).c_str(), FALSE))
        stuetze::scheitern("CopyFileW " + ziel);
    const std::string stamm = ziel.substr(0, ziel.rfind('.'));
    DeleteFileW(w(stamm + ".ausgabe").c_str());
    DeleteFileW(w(stamm + ".status").c_str());
    if (!ausgabe.empty()) schreiben(stamm + ".ausgabe", ausgabe);
    if (status != 0) schreiben(stamm + ".status", std::to_string(status));
    return ziel;
}

void Fall::umgebungSetzen(const std::string& name, std::optional<std::string> wert) {
    // Removes entries that differ only in case: setting "Path" after "PATH" would otherwise leave
    // both. A nullopt is stored as an entry too, since it stands for a removal.
    std::erase_if(umgebung_,
                  [&](const auto& eintrag) { return text::gleichOhneGross(eintrag.first, name); });
    umgebung_[name] = std::move(wert);
}

void Fall::shellOrdnerSetzen(std::string_view desktop, std::string_view programme) {
    // The old values come back first, so that the last one standing restores the prefix's own.
    desktop_.reset();
    programme_.reset();
    desktop_ = std::make_unique<stuetze::ShellOrdnerUmleitung>("Desktop", pfad(desktop));
    programme_ = std::make_unique<stuetze::ShellOrdnerUmleitung>("Programs", pfad(programme));
}

std::string Fall::linuxAusgabe(const std::string& programm,
                               const std::vector<std::string>& argumente) {
    // Wine may report the end of a Linux program before it has written everything, and nothing
    // ties its output to a pipe of ours: it writes into a file under another name, and the rename
    // after its end is the sign that the file is whole.
    const std::string ausgabe = pfad("linux-" + std::to_string(++linuxLaeufe_) + ".txt");
    const auto ausgabeUnix = stuetze::unixPfad(ausgabe);
    if (!ausgabeUnix) throw std::runtime_error("no Unix path for " + ausgabe + ": not under Wine?");
    // After the script, sh takes "sh" as $0 and the output path as $1; shift drops the path, so
    // "$@" is the program with its arguments, each kept whole even with spaces. The mv follows
    // whatever the program's exit status, so a failing program's output is returned as well.
    std::vector<std::string> befehl = {
        "-c", R"(aus=$1; shift; "$@" >"$aus.tmp" 2>&1; mv "$aus.tmp" "$aus")", "sh", *ausgabeUnix,
        programm};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    auto prozess = stuetze::prozessStarten({.programm = stuetze::windowsPfad("/bin/sh"),
                                            .befehlszeile = befehlszeileBauen("/bin/sh", befehl)});
    if (!prozess) throw std::runtime_error(prozess.fehler());
    // Waits for the renamed file, not for the process: 500 rounds of 20 ms make the 10 s in the
    // message below. The counter in the name keeps an earlier call's file from ending the wait.
    for (int i = 0; i < 500 && !gibtEs(ausgabe); ++i) Sleep(20);
    auto text = lesen(ausgabe);
    if (!text) throw std::runtime_error(programm + " wrote nothing within 10 s");
    return *text;
}

// The path is quoted because it may contain spaces, which would otherwise split it into several
// arguments.
Lauf Fall::launcherStarten(std::chrono::milliseconds grenze) {
    if (launcher_.empty()) throw std::logic_error("kein Launcher abgelegt");
    return ausfuehren(launcher_, "\"" + launcher_ + "\"", grenze);
}

Lauf Fall::ausfuehren(const std::string& programm, const std::string& befehlszeile,
                      std::chrono::milliseconds grenze) {
    const std::string aufzeichnung = pfad("record.jsonl");
    // Emptying the record first limits the events to this run. It is the same file that the
    // constructor names in QUENDREL_RECORD_FILE, so both places must change together.
    schreiben(aufzeichnung, "");
    Lauf lauf = laufen({.programm = programm,
                        .befehlszeile = befehlszeile,
                        .umgebung = umgebung_,
                        .ordner = pfad("work"),
                        .aufzeichnung = aufzeichnung,
                        .grenze = grenze});
    lauf.ereignisse = aufzeichnungLesen(lesen(aufzeichnung).value_or(""));
    return lauf;
}

}  // namespace quendrel::e2e
