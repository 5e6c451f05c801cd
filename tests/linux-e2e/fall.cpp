#include "fall.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace quendrel::e2e {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void scheitern(const std::string& was) {
    throw std::runtime_error(was + ": " + std::strerror(errno));
}

std::vector<std::string> texte(const nlohmann::json& feld) {
    std::vector<std::string> aus;
    if (feld.is_array())
        for (const auto& t : feld) aus.push_back(t.is_string() ? t.get<std::string>() : t.dump());
    return aus;
}

Ereignis ereignisLesen(const std::string& zeile) {
    Ereignis e;
    e.roh = zeile;
    const auto j = nlohmann::json::parse(zeile, nullptr, false);
    if (!j.is_object()) return e;
    const auto text = [&](const char* schluessel) {
        const auto it = j.find(schluessel);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
    };
    const std::string art = text("art");
    if (art == "start") e.art = Ereignis::Art::start;
    else if (art == "hintergrund") e.art = Ereignis::Art::hintergrund;
    else if (art == "ende") e.art = Ereignis::Art::ende;
    else return e;
    e.pid = j.value("pid", 0L);
    e.programm = text("programm");
    e.name = fs::path(e.programm).filename().string();
    const auto argv = texte(j.value("argv", nlohmann::json::array()));
    if (!argv.empty()) {
        e.argv0 = argv.front();
        e.argumente.assign(argv.begin() + 1, argv.end());
    }
    e.ordner = text("ordner");
    e.sitzungsfuehrer = j.value("sitzungsfuehrer", false);
    e.stdinNull = j.value("stdinNull", false);
    e.stdoutNull = j.value("stdoutNull", false);
    e.stderrNull = j.value("stderrNull", false);
    e.offen = texte(j.value("offen", nlohmann::json::array()));
    if (const auto it = j.find("umgebung"); it != j.end() && it->is_object())
        for (const auto& [name, wert] : it->items())
            if (wert.is_string()) e.umgebung[name] = wert.get<std::string>();
    return e;
}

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

// Orphans of the launcher (the detached browser, xdg-open) become the harness's children, so it
// can wait for them as it waits for the launcher.
void unterschlupfWerden() {
    static const bool erledigt = [] {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) scheitern("prctl PR_SET_CHILD_SUBREAPER");
        return true;
    }();
    (void)erledigt;
}

// Reaps every child that has ended; true when none is left.
bool kinderAbgeraeumt() {
    for (;;) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid > 0) continue;
        return pid < 0 && errno == ECHILD;
    }
}

void kurzWarten() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

std::vector<char*> zeiger(std::vector<std::string>& texte) {
    std::vector<char*> aus;
    for (auto& t : texte) aus.push_back(t.data());
    aus.push_back(nullptr);
    return aus;
}

// Starts the program as posix_spawn above would, but stopped right after its exec: a traced
// child stops there until its tracer lets it go.
pid_t angehaltenStarten(const std::string& programm, char* const* argv, char* const* envp,
                        const std::string& ein, const std::string& aus, const std::string& fehler,
                        const std::string& ordner) {
    const pid_t pid = fork();
    if (pid < 0) scheitern("fork");
    if (pid > 0) return pid;
    setpgid(0, 0);
    const int kanaele[] = {open(ein.c_str(), O_RDONLY),
                           open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                           open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int fd = 0; fd < 3; ++fd) {
        if (kanaele[fd] < 0 || dup2(kanaele[fd], fd) < 0) _exit(127);
    }
    if (chdir(ordner.c_str()) != 0) _exit(127);
    close_range(3, ~0U, 0);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
    execve(programm.c_str(), argv, envp);
    _exit(127);
}

class DateiAktionen {
public:
    DateiAktionen() { posix_spawn_file_actions_init(&a_); }
    ~DateiAktionen() { posix_spawn_file_actions_destroy(&a_); }
    DateiAktionen(const DateiAktionen&) = delete;
    DateiAktionen& operator=(const DateiAktionen&) = delete;
    posix_spawn_file_actions_t* get() { return &a_; }

private:
    posix_spawn_file_actions_t a_;
};

}  // namespace

std::optional<std::string> dateiInhalt(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) return std::nullopt;
    std::ostringstream inhalt;
    inhalt << datei.rdbuf();
    return std::move(inhalt).str();
}

bool Ereignis::abgeloest() const {
    return sitzungsfuehrer && stdinNull && stdoutNull && stderrNull;
}

std::vector<Ereignis> Lauf::starts() const {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == Ereignis::Art::start) aus.push_back(e);
    return aus;
}

std::vector<Ereignis> Lauf::starts(std::string_view name) const {
    std::vector<Ereignis> aus;
    for (const auto& e : starts())
        if (e.name == name) aus.push_back(e);
    return aus;
}

std::vector<Ereignis> Lauf::hintergrund() const {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == Ereignis::Art::hintergrund) aus.push_back(e);
    return aus;
}

bool Lauf::endeVorLauncher(long pid) const {
    for (std::size_t i = 0; i < beimEnde && i < ereignisse.size(); ++i)
        if (ereignisse[i].art == Ereignis::Art::ende && ereignisse[i].pid == pid) return true;
    return false;
}

std::string Lauf::bericht() const {
    std::string aus = beendet ? "exit " + std::to_string(exitCode) : std::string("time ran out");
    aus += "\nstdout: " + ausgabe + "\nstderr: " + fehler + "\nrecord:\n";
    for (std::size_t i = 0; i < ereignisse.size(); ++i) {
        if (i == beimEnde) aus += "  -- the launcher ended here --\n";
        aus += "  " + ereignisse[i].roh + "\n";
    }
    return aus;
}

std::string endBlock(std::string_view json) {
    return "\n#QAVR-ZIEL#" + std::string(json) + "#QAVR-ENDE#\n";
}

std::string execWort(std::string_view pfad) {
    const bool zitieren = pfad.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
    std::string wort = zitieren ? "\"" : "";
    for (char c : pfad) {
        if (zitieren && c == '\\') {
            wort += "\\\\\\\\";  // four: escaped inside the quotes, and that escaped again
        } else if (zitieren && (c == '"' || c == '`' || c == '$')) {
            wort += "\\\\";
            wort += c;
        } else if (c == '%') {
            wort += "%%";
        } else {
            wort += c;
        }
    }
    return zitieren ? wort + "\"" : wort;
}

std::string launcherProgramm() { return QUENDREL_LINUX_LAUNCHER; }
std::string stempelProgramm() {
    const char* anders = std::getenv("QUENDREL_STAMP");
    return anders && *anders ? anders : QUENDREL_STAMP_PROGRAMM;
}
std::string quelle(std::string_view relativ) {
    return std::string(QUENDREL_QUELLEN) + "/" + std::string(relativ);
}

Ausgang ausfuehren(const std::vector<std::string>& argv) {
    int rohr[2];
    if (pipe2(rohr, O_CLOEXEC) != 0) scheitern("pipe2");
    DateiAktionen aktionen;
    posix_spawn_file_actions_addopen(aktionen.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(aktionen.get(), rohr[1], 1);
    posix_spawn_file_actions_adddup2(aktionen.get(), rohr[1], 2);
    std::vector<std::string> kopie = argv;
    auto args = zeiger(kopie);
    pid_t pid = 0;
    const int fehler = posix_spawn(&pid, args[0], aktionen.get(), nullptr, args.data(), environ);
    close(rohr[1]);
    Ausgang aus;
    if (fehler != 0) {
        close(rohr[0]);
        aus.ausgabe = "cannot start " + argv[0] + ": " + std::strerror(fehler);
        return aus;
    }
    char puffer[4096];
    ssize_t n;
    while ((n = read(rohr[0], puffer, sizeof puffer)) != 0) {
        if (n > 0) aus.ausgabe.append(puffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(rohr[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    aus.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return aus;
}

Fall::Fall() {
    unterschlupfWerden();
    // Below the build folder, where the stand-ins can be linked in rather than copied.
    const std::string basis = QUENDREL_E2E_ORDNER;
    fs::create_directories(basis);
    std::string muster = basis + "/case-XXXXXX";
    if (!mkdtemp(muster.data())) scheitern("mkdtemp " + muster);
    ordner_ = muster;
    for (const char* unter : {"bin", "home", "data", "config", "share", "etc", "work"})
        ordnerAnlegen(unter);
    for (const char* name :
         {"xdg-settings", "xdg-open", "gio", "update-desktop-database", "gtk-update-icon-cache"})
        standIn(name);

    umgebung_ = {
        {"PATH", pfad("bin")},
        {"HOME", pfad("home")},
        {"XDG_DATA_HOME", pfad("data")},
        {"XDG_CONFIG_HOME", pfad("config")},
        {"XDG_DATA_DIRS", pfad("share")},
        {"XDG_CONFIG_DIRS", pfad("etc")},
        {"QUENDREL_RECORD_FILE", pfad("record.jsonl")},
        // The user database gives the case's home too (kontoheim.cpp).
        {"LD_PRELOAD", QUENDREL_KONTO_HEIM},
        {"QUENDREL_ACCOUNT_HOME", pfad("home")},
    };
}

Fall::~Fall() {
    const char* behalten = std::getenv("QUENDREL_E2E_KEEP");
    if (behalten && std::string_view(behalten) == "1") return;
    std::error_code fehler;
    fs::remove_all(ordner_, fehler);
}

std::string Fall::pfad(std::string_view relativ) const {
    if (!relativ.empty() && relativ.front() == '/') return std::string(relativ);
    return relativ.empty() ? ordner_ : ordner_ + "/" + std::string(relativ);
}

void Fall::schreiben(std::string_view relativ, std::string_view bytes, mode_t modus) const {
    const std::string ziel = pfad(relativ);
    fs::create_directories(fs::path(ziel).parent_path());
    {
        std::ofstream datei(ziel, std::ios::binary | std::ios::trunc);
        datei.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!datei) throw std::runtime_error("cannot write " + ziel);
    }
    if (chmod(ziel.c_str(), modus) != 0) scheitern("chmod " + ziel);
}

void Fall::ordnerAnlegen(std::string_view relativ) const { fs::create_directories(pfad(relativ)); }

std::optional<std::string> Fall::lesen(std::string_view relativ) const {
    return dateiInhalt(pfad(relativ));
}

bool Fall::gibtEs(std::string_view relativ) const {
    struct stat info {};
    return lstat(pfad(relativ).c_str(), &info) == 0;
}

int Fall::modus(std::string_view relativ) const {
    struct stat info {};
    if (lstat(pfad(relativ).c_str(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

std::vector<std::string> Fall::dateienUnter(std::string_view relativ) const {
    std::vector<std::string> dateien;
    const fs::path wurzel(pfad(relativ));
    std::error_code fehler;
    for (auto it = fs::recursive_directory_iterator(wurzel, fehler);
         !fehler && it != fs::recursive_directory_iterator(); it.increment(fehler))
        if (!it->is_directory() || it->is_symlink())
            dateien.push_back(it->path().lexically_relative(wurzel).string());
    std::sort(dateien.begin(), dateien.end());
    return dateien;
}

std::string Fall::launcherAblegen(std::string_view relativ, std::string_view anhang) {
    const auto bild = dateiInhalt(launcherProgramm());
    if (!bild) throw std::runtime_error("cannot read " + launcherProgramm() + " (make linux)");
    schreiben(relativ, *bild + std::string(anhang), 0755);
    launcher_ = pfad(relativ);
    return launcher_;
}

std::string Fall::launcherStempeln(std::string_view relativ, const std::string& url,
                                   const std::string& pin) {
    const std::string ziel = pfad(relativ);
    fs::create_directories(fs::path(ziel).parent_path());
    std::vector<std::string> argv = {stempelProgramm(), "--url", url};
    if (!pin.empty()) argv.insert(argv.end(), {"--pin", pin});
    argv.insert(argv.end(), {launcherProgramm(), ziel});
    const Ausgang gestempelt = ausfuehren(argv);
    if (gestempelt.status != 0)
        throw std::runtime_error("quendrel-stamp failed (status " +
                                 std::to_string(gestempelt.status) + "): " + gestempelt.ausgabe);
    // What the user does with a download before starting it.
    if (chmod(ziel.c_str(), 0755) != 0) scheitern("chmod " + ziel);
    launcher_ = ziel;
    return launcher_;
}

void Fall::launcherWaehlen(std::string_view relativ) { launcher_ = pfad(relativ); }

std::string Fall::standIn(std::string_view name, std::string_view ausgabe, int status,
                          bool eigeneKopie) {
    const std::string ziel =
        pfad(name.find('/') == std::string_view::npos ? "bin/" + std::string(name) : name);
    fs::create_directories(fs::path(ziel).parent_path());
    std::error_code fehler;
    fs::remove(ziel, fehler);
    // A hard link costs nothing; across file systems a copy does the same.
    if (eigeneKopie || link(QUENDREL_AUFNEHMER, ziel.c_str()) != 0) {
        fs::copy_file(QUENDREL_AUFNEHMER, ziel, fs::copy_options::overwrite_existing);
        if (chmod(ziel.c_str(), 0755) != 0) scheitern("chmod " + ziel);
    }
    fs::remove(ziel + ".ausgabe", fehler);
    fs::remove(ziel + ".status", fehler);
    if (!ausgabe.empty()) schreiben(ziel + ".ausgabe", ausgabe);
    if (status != 0) schreiben(ziel + ".status", std::to_string(status));
    return ziel;
}

void Fall::halten(const std::string& standInPfad) {
    schreiben(standInPfad + ".halten", "");
    gehalten_.push_back(standInPfad + ".halten");
}

void Fall::hintergrundLassen(const std::string& standInPfad) {
    schreiben(standInPfad + ".hintergrund", "");
    gehalten_.push_back(standInPfad + ".hintergrund");
}

void Fall::umgebungSetzen(const std::string& name, std::optional<std::string> wert) {
    umgebung_[name] = std::move(wert);
}

Lauf Fall::starten(std::chrono::milliseconds grenze) {
    if (launcher_.empty()) throw std::logic_error("no launcher placed");
    const std::string aufzeichnung = pfad("record.jsonl");
    schreiben(aufzeichnung, "");
    // Not /dev/null: that the children get /dev/null must be the launcher's doing.
    schreiben("stdin.txt", "input of the launcher\n");
    const std::string aus = pfad("stdout.txt"), fehler = pfad("stderr.txt");

    std::vector<std::string> umgebung;
    for (const auto& [name, wert] : umgebung_)
        if (wert) umgebung.push_back(name + "=" + *wert);
    auto envp = zeiger(umgebung);
    std::vector<std::string> argv = {launcher_};
    auto args = zeiger(argv);

    DateiAktionen aktionen;
    posix_spawn_file_actions_addopen(aktionen.get(), 0, pfad("stdin.txt").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(aktionen.get(), 1, aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(aktionen.get(), 2, fehler.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(aktionen.get(), pfad("work").c_str());
    posix_spawn_file_actions_addclosefrom_np(aktionen.get(), 3);
    posix_spawnattr_t attribute;
    posix_spawnattr_init(&attribute);
    // A group of its own, so that a run out of time is ended with all it started and waits for.
    posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attribute, 0);
    const mode_t umask_vorher = umask(umask_);
    pid_t pid = 0;
    int gestartet = 0;
    if (!nachDemLaden_) {
        gestartet = posix_spawn(&pid, launcher_.c_str(), aktionen.get(), &attribute, args.data(),
                                envp.data());
    } else {
        pid = angehaltenStarten(launcher_, args.data(), envp.data(), pfad("stdin.txt"), aus, fehler,
                                pfad("work"));
    }
    umask(umask_vorher);
    posix_spawnattr_destroy(&attribute);
    if (gestartet != 0) {
        errno = gestartet;
        scheitern("posix_spawn " + launcher_);
    }
    if (nachDemLaden_) {
        // Stopped at its exec: the program is loaded and has not run yet.
        int halt = 0;
        if (waitpid(pid, &halt, 0) != pid || !WIFSTOPPED(halt)) scheitern("launcher did not stop");
        nachDemLaden_();
        if (ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0) scheitern("ptrace detach");
    }

    Lauf lauf;
    const auto frist = std::chrono::steady_clock::now() + grenze;
    int status = 0;
    for (;;) {
        const pid_t fertig = waitpid(pid, &status, WNOHANG);
        if (fertig == pid) {
            lauf.beendet = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= frist) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        kurzWarten();
    }
    if (lauf.beendet) lauf.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lauf.beimEnde = aufzeichnungLesen(lesen(aufzeichnung).value_or("")).size();

    // Now the held stand-ins may end; then everything the launcher started is waited for.
    std::error_code weg;
    for (const auto& datei : gehalten_) fs::remove(datei, weg);
    gehalten_.clear();
    const auto nachfrist = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!kinderAbgeraeumt()) {
        if (std::chrono::steady_clock::now() >= nachfrist) {
            for (const auto& e : aufzeichnungLesen(lesen(aufzeichnung).value_or("")))
                if (e.art == Ereignis::Art::start && e.pid > 0)
                    kill(static_cast<pid_t>(e.pid), SIGKILL);
            lauf.beendet = false;
            while (waitpid(-1, nullptr, 0) > 0) {
            }
            break;
        }
        kurzWarten();
    }

    lauf.ereignisse = aufzeichnungLesen(lesen(aufzeichnung).value_or(""));
    lauf.ausgabe = lesen(aus).value_or("");
    lauf.fehler = lesen(fehler).value_or("");
    return lauf;
}

}  // namespace quendrel::e2e
