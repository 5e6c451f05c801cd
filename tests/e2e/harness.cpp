// End-to-end harness on Win32: case folders, stand-ins, the child's environment, the job that
// holds the launcher and everything it starts, and the watcher that answers its message boxes.
#include "harness.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

namespace quendrel::e2e {

std::wstring breit(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring aus(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), aus.data(), n);
    return aus;
}

std::string schmal(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string aus(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), aus.data(), n,
                        nullptr, nullptr);
    return aus;
}

namespace {

std::string gross(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string klein(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

[[noreturn]] void scheitern(const std::string& was) {
    throw std::runtime_error(was + " (Fehler " + std::to_string(GetLastError()) + ")");
}

// The build hands over Unix paths; under Wine the Z: drive is the Unix root.
std::string windowsPfad(std::string pfad) {
    if (!pfad.empty() && pfad[0] == '/') pfad = "Z:" + pfad;
    std::replace(pfad.begin(), pfad.end(), '/', '\\');
    return pfad;
}

std::string umgebung(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring wert(n, L'\0');
    wert.resize(GetEnvironmentVariableW(name, wert.data(), n));
    return schmal(wert);
}

std::string tempOrdner() {
    wchar_t puffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, puffer);
    if (n == 0 || n > MAX_PATH + 1) scheitern("GetTempPathW");
    std::string pfad = schmal({puffer, n});
    if (!pfad.empty() && pfad.back() == '\\') pfad.pop_back();
    return pfad;
}

struct Griff {
    HANDLE h = nullptr;
    explicit Griff(HANDLE wert) : h(wert == INVALID_HANDLE_VALUE ? nullptr : wert) {}
    ~Griff() {
        if (h) CloseHandle(h);
    }
    Griff(const Griff&) = delete;
    Griff& operator=(const Griff&) = delete;
};

void anhaengen(const std::string& datei, const std::string& zeile) {
    Griff h(CreateFileW(breit(datei).c_str(), FILE_APPEND_DATA,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.h) scheitern("Protokoll " + datei);
    DWORD n = 0;
    WriteFile(h.h, zeile.data(), static_cast<DWORD>(zeile.size()), &n, nullptr);
}

// ---- message boxes -------------------------------------------------------------------------

std::wstring fensterKlasse(HWND fenster) {
    wchar_t klasse[64];
    const int n = GetClassNameW(fenster, klasse, 64);
    return {klasse, static_cast<std::size_t>(n > 0 ? n : 0)};
}

std::wstring fensterText(HWND fenster) {
    const int laenge = GetWindowTextLengthW(fenster);
    std::wstring text(static_cast<std::size_t>(laenge) + 1, L'\0');
    text.resize(GetWindowTextW(fenster, text.data(), laenge + 1));
    return text;
}

// The box's text lives in a static control of id 0xFFFF, in Windows as in Wine.
std::wstring boxText(HWND box) {
    HWND feld = GetDlgItem(box, 0xFFFF);
    if (!feld) return {};
    const auto laenge = SendMessageW(feld, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(laenge) + 1, L'\0');
    text.resize(GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(laenge) + 1));
    return text;
}

bool sichtbar(HWND fenster) { return (GetWindowLongW(fenster, GWL_STYLE) & WS_VISIBLE) != 0; }

struct BoxInhalt {
    bool symbol = false;
    bool infoSymbol = false;
    std::vector<int> knoepfe;
    HWND symbolFeld = nullptr;
};

BOOL CALLBACK kindPruefen(HWND kind, LPARAM daten) {
    auto& inhalt = *reinterpret_cast<BoxInhalt*>(daten);
    if (!sichtbar(kind)) return TRUE;
    const std::wstring klasse = fensterKlasse(kind);
    if (_wcsicmp(klasse.c_str(), L"Button") == 0) {
        inhalt.knoepfe.push_back(GetDlgCtrlID(kind));
    } else if (_wcsicmp(klasse.c_str(), L"Static") == 0 &&
               (GetWindowLongW(kind, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
               SendMessageW(kind, STM_GETICON, 0, 0) != 0) {
        inhalt.symbol = true;
        inhalt.symbolFeld = kind;
    }
    return TRUE;
}

// The icon handle belongs to the box's process and cannot be read here; what can be compared is
// what reached the screen. The control is grabbed from the screen and set against the system
// icons drawn here on the same background; the closest one tells which icon the box shows.
double abweichung(HDC bildschirm, const RECT& feld, LPCWSTR vergleichsSymbol) {
    const int breite = feld.right - feld.left, hoehe = feld.bottom - feld.top;
    if (breite <= 0 || hoehe <= 0) return 1.0;
    HDC speicher = CreateCompatibleDC(bildschirm);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = breite;
    info.bmiHeader.biHeight = -hoehe;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bitsA = nullptr;
    void* bitsB = nullptr;
    HBITMAP a = CreateDIBSection(speicher, &info, DIB_RGB_COLORS, &bitsA, nullptr, 0);
    HBITMAP b = CreateDIBSection(speicher, &info, DIB_RGB_COLORS, &bitsB, nullptr, 0);
    double ergebnis = 1.0;
    if (a && b) {
        HGDIOBJ alt = SelectObject(speicher, a);
        BitBlt(speicher, 0, 0, breite, hoehe, bildschirm, feld.left, feld.top, SRCCOPY);
        const auto* pa = static_cast<const std::uint32_t*>(bitsA);
        const std::uint32_t hintergrund = pa[0];
        SelectObject(speicher, b);
        auto* pb = static_cast<std::uint32_t*>(bitsB);
        std::fill(pb, pb + breite * hoehe, hintergrund);
        DrawIconEx(speicher, 0, 0, LoadIconW(nullptr, vergleichsSymbol), 0, 0, 0, nullptr,
                   DI_NORMAL | DI_DEFAULTSIZE);
        GdiFlush();
        int verschieden = 0, zaehlbar = 0;
        for (int i = 0; i < breite * hoehe; ++i) {
            const bool leerA = (pa[i] & 0xFFFFFF) == (hintergrund & 0xFFFFFF);
            const bool leerB = (pb[i] & 0xFFFFFF) == (hintergrund & 0xFFFFFF);
            if (leerA && leerB) continue;
            ++zaehlbar;
            if ((pa[i] & 0xFFFFFF) != (pb[i] & 0xFFFFFF)) ++verschieden;
        }
        if (zaehlbar > 0) ergebnis = static_cast<double>(verschieden) / zaehlbar;
        SelectObject(speicher, alt);
    }
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    DeleteDC(speicher);
    return ergebnis;
}

bool zeigtInfoSymbol(HWND feld) {
    RECT r;
    if (!GetWindowRect(feld, &r)) return false;
    HDC bildschirm = GetDC(nullptr);
    const double info = abweichung(bildschirm, r, IDI_INFORMATION);
    bool besser = info < 0.1;
    for (LPCWSTR anderes : {IDI_WARNING, IDI_ERROR, IDI_QUESTION})
        besser = besser && info < abweichung(bildschirm, r, anderes);
    ReleaseDC(nullptr, bildschirm);
    return besser;
}

std::string boxEintrag(HWND box) {
    BoxInhalt inhalt;
    EnumChildWindows(box, kindPruefen, reinterpret_cast<LPARAM>(&inhalt));
    if (inhalt.symbolFeld) {
        // Let it paint before the screen is read.
        for (int i = 0; i < 50 && !inhalt.infoSymbol; ++i) {
            inhalt.infoSymbol = zeigtInfoSymbol(inhalt.symbolFeld);
            if (!inhalt.infoSymbol) Sleep(10);
        }
    }
    std::sort(inhalt.knoepfe.begin(), inhalt.knoepfe.end());
    nlohmann::json eintrag = {{"art", "box"},
                              {"titel", schmal(fensterText(box))},
                              {"text", schmal(boxText(box))},
                              {"symbol", inhalt.symbol},
                              {"infoSymbol", inhalt.infoSymbol},
                              {"knoepfe", inhalt.knoepfe}};
    return eintrag.dump(-1, ' ', true) + "\n";
}

class Waechter {
public:
    Waechter(HANDLE job, DWORD hauptProzess, std::string protokoll)
        : job_(job), haupt_(hauptProzess), protokoll_(std::move(protokoll)),
          faden_([this] { laufen(); }) {}
    ~Waechter() {
        halt_ = true;
        faden_.join();
    }

private:
    bool gehoertDazu(DWORD prozess) {
        if (prozess == haupt_) return true;
        if (!job_) return false;
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, prozess);
        if (!h) return false;
        BOOL drin = FALSE;
        IsProcessInJob(h, job_, &drin);
        CloseHandle(h);
        return drin;
    }

    static BOOL CALLBACK sammeln(HWND fenster, LPARAM daten) {
        reinterpret_cast<std::vector<HWND>*>(daten)->push_back(fenster);
        return TRUE;
    }

    void runde() {
        std::vector<HWND> fenster;
        EnumWindows(sammeln, reinterpret_cast<LPARAM>(&fenster));
        for (HWND box : fenster) {
            if (erledigt_.count(box) || fensterKlasse(box) != L"#32770" || !IsWindowVisible(box))
                continue;
            DWORD prozess = 0;
            GetWindowThreadProcessId(box, &prozess);
            if (!gehoertDazu(prozess)) continue;
            erledigt_.insert(box);
            anhaengen(protokoll_, boxEintrag(box));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }

    void laufen() {
        while (!halt_) {
            runde();
            Sleep(15);
        }
        runde();
    }

    HANDLE job_;
    DWORD haupt_;
    std::string protokoll_;
    std::set<HWND> erledigt_;
    std::atomic<bool> halt_{false};
    std::thread faden_;
};

// ---- the run -------------------------------------------------------------------------------

std::vector<std::wstring> eigeneUmgebung() {
    std::vector<std::wstring> eintraege;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) eintraege.emplace_back(p);
    FreeEnvironmentStringsW(block);
    return eintraege;
}

std::wstring umgebungsBlock(const std::map<std::string, std::optional<std::string>>& aenderungen,
                            const std::map<std::string, std::string>& namen) {
    std::wstring block;
    for (const std::wstring& eintrag : eigeneUmgebung()) {
        // "=C:=C:\..." entries keep the current folder per drive; their name starts after the '='.
        const auto gleich = eintrag.find(L'=', 1);
        const std::string name = gross(schmal(eintrag.substr(0, gleich)));
        if (aenderungen.count(name)) continue;
        block += eintrag;
        block += L'\0';
    }
    for (const auto& [name, wert] : aenderungen) {
        if (!wert) continue;
        block += breit(namen.at(name) + "=" + *wert);
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// The peak working set so far. The system keeps it as a high-water mark; under Wine it can be
// read only while the process lives, so the waiting reads it as it goes.
std::uint64_t arbeitsspeicherSpitze(HANDLE prozess) {
    PROCESS_MEMORY_COUNTERS zaehler{};
    zaehler.cb = sizeof zaehler;
    if (!K32GetProcessMemoryInfo(prozess, &zaehler, sizeof zaehler)) return 0;
    return zaehler.PeakWorkingSetSize;
}

// Waits up to `grenze` for the process's end; true when it ended.
bool endeAbwarten(HANDLE prozess, std::chrono::milliseconds grenze, std::uint64_t& spitze) {
    const auto ende = std::chrono::steady_clock::now() + grenze;
    bool beendet = false;
    while (!beendet && std::chrono::steady_clock::now() < ende) {
        spitze = std::max(spitze, arbeitsspeicherSpitze(prozess));
        beendet = WaitForSingleObject(prozess, 10) == WAIT_OBJECT_0;
    }
    spitze = std::max(spitze, arbeitsspeicherSpitze(prozess));  // Windows still tells after the end
    return beendet;
}

bool jobLeer(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   nullptr))
        return true;
    return info.ActiveProcesses == 0;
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
    if (art == "start") {
        e.art = Ereignis::Art::start;
        e.programm = text("programm");
        e.name = klein(e.programm.substr(e.programm.find_last_of("\\/") + 1));
        auto argv = texte(j.value("argv", nlohmann::json::array()));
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
        e.knoepfe = j.value("knoepfe", std::vector<int>{});
    }
    return e;
}

std::vector<Ereignis> protokollLesen(const std::string& inhalt) {
    std::vector<Ereignis> ereignisse;
    std::size_t anfang = 0;
    while (anfang < inhalt.size()) {
        auto ende = inhalt.find('\n', anfang);
        if (ende == std::string::npos) ende = inhalt.size();
        if (ende > anfang) ereignisse.push_back(ereignisLesen(inhalt.substr(anfang, ende - anfang)));
        anfang = ende + 1;
    }
    return ereignisse;
}

}  // namespace

// ---- public --------------------------------------------------------------------------------

bool Ereignis::versteckt() const {
    return (startFlags & STARTF_USESHOWWINDOW) != 0 && fensterZustand == SW_HIDE;
}

std::vector<Ereignis> Lauf::starts() const {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == Ereignis::Art::start) aus.push_back(e);
    return aus;
}

std::vector<Ereignis> Lauf::starts(std::string_view name) const {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == Ereignis::Art::start && e.name == klein(std::string(name))) aus.push_back(e);
    return aus;
}

std::vector<Ereignis> Lauf::boxen() const {
    std::vector<Ereignis> aus;
    for (const auto& e : ereignisse)
        if (e.art == Ereignis::Art::box) aus.push_back(e);
    return aus;
}

std::string Lauf::bericht() const {
    std::string text = beendet ? "Exit-Code " + std::to_string(exitCode) : "Zeit ueberschritten";
    text += ", Protokoll:\n";
    for (const auto& e : ereignisse) text += "  " + e.roh + "\n";
    return text;
}

std::string endBlock(std::string_view json) {
    return "\n#QAVR-ZIEL#" + std::string(json) + "#QAVR-ENDE#\n";
}

std::string quendrelExe() { return windowsPfad(QUENDREL_EXE); }
std::string aufnehmerExe() { return windowsPfad(QUENDREL_AUFNEHMER); }

// Xvfb runs without a window manager, and Wine's X11 driver waits up to two seconds for one to
// confirm each managed window's withdrawal: every closed box would cost that. Unmanaged windows
// skip the wait. The driver reads the setting when a process starts, so it holds for all runs.
static void fensterUnverwaltet() {
    static const bool erledigt = [] {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", REG_SZ, L"N",
                        2 * sizeof(wchar_t));
        return true;
    }();
    (void)erledigt;
}

Fall::Fall() {
    fensterUnverwaltet();
    static int zaehler = 0;
    const std::string basis = tempOrdner() + "\\quendrel-e2e";
    CreateDirectoryW(breit(basis).c_str(), nullptr);
    ordner_ = basis + "\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++zaehler);
    std::filesystem::remove_all(breit(ordner_));
    for (const char* unter : {"", "\\bin", "\\lokal", "\\roaming", "\\programme", "\\programme86",
                              "\\arbeit"})
        if (!CreateDirectoryW(breit(ordner_ + unter).c_str(), nullptr))
            scheitern("CreateDirectoryW " + ordner_ + unter);

    for (const char* name : {"rundll32.exe", "reg.exe", "powershell.exe"}) standInAblegen(name);

    const std::string system = umgebung(L"SystemRoot").empty() ? "C:\\windows"
                                                                : umgebung(L"SystemRoot");
    umgebungSetzen("PATH", pfad("bin") + ";" + system + "\\system32;" + system);
    umgebungSetzen("PATHEXT", ".COM;.EXE;.BAT;.CMD");
    umgebungSetzen("NoDefaultCurrentDirectoryInExePath", std::nullopt);
    umgebungSetzen("LOCALAPPDATA", pfad("lokal"));
    umgebungSetzen("APPDATA", pfad("roaming"));
    umgebungSetzen("ProgramFiles", pfad("programme"));
    umgebungSetzen("ProgramW6432", pfad("programme"));
    umgebungSetzen("ProgramFiles(x86)", pfad("programme86"));
    umgebungSetzen("QUENDREL_PROTOKOLL", pfad("protokoll.jsonl"));
}

Fall::~Fall() {
    if (!umgebung(L"QUENDREL_E2E_BEHALTEN").empty()) return;
    std::error_code fehler;
    std::filesystem::remove_all(breit(ordner_), fehler);
}

std::string Fall::pfad(std::string_view relativ) const {
    if (relativ.size() >= 2 && (relativ[1] == ':' || (relativ[0] == '\\' && relativ[1] == '\\')))
        return std::string(relativ);
    return relativ.empty() ? ordner_ : ordner_ + "\\" + std::string(relativ);
}

void Fall::schreiben(std::string_view relativ, std::string_view bytes) const {
    const std::filesystem::path ziel(breit(pfad(relativ)));
    std::filesystem::create_directories(ziel.parent_path());
    Griff h(CreateFileW(ziel.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.h) scheitern("Schreiben " + pfad(relativ));
    DWORD n = 0;
    if (!bytes.empty() &&
        (!WriteFile(h.h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
         n != bytes.size()))
        scheitern("Schreiben " + pfad(relativ));
}

std::optional<std::string> Fall::lesen(std::string_view relativ) const {
    Griff h(CreateFileW(breit(pfad(relativ)).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.h) return std::nullopt;
    std::string inhalt;
    char puffer[65536];
    DWORD n = 0;
    while (ReadFile(h.h, puffer, sizeof puffer, &n, nullptr) && n > 0) inhalt.append(puffer, n);
    return inhalt;
}

bool Fall::gibtEs(std::string_view relativ) const {
    return GetFileAttributesW(breit(pfad(relativ)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Fall::dateienUnter(std::string_view relativ) const {
    std::vector<std::string> dateien;
    const std::filesystem::path wurzel(breit(pfad(relativ)));
    std::error_code fehler;
    for (auto it = std::filesystem::recursive_directory_iterator(wurzel, fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler))
        if (!it->is_directory())
            dateien.push_back(schmal(it->path().lexically_relative(wurzel).wstring()));
    return dateien;
}

std::string Fall::launcherAblegen(std::string_view relativ, std::string_view anhang) {
    auto bild = lesen(quendrelExe());
    if (!bild) scheitern("Lesen " + quendrelExe());
    schreiben(relativ, *bild + std::string(anhang));
    launcher_ = pfad(relativ);
    return launcher_;
}

std::string Fall::standInAblegen(std::string_view name, std::string_view ausgabe, int status) {
    const std::string ziel =
        pfad(name.find('\\') == std::string_view::npos ? "bin\\" + std::string(name) : name);
    std::filesystem::create_directories(std::filesystem::path(breit(ziel)).parent_path());
    if (!CopyFileW(breit(aufnehmerExe()).c_str(), breit(ziel).c_str(), FALSE))
        scheitern("CopyFileW " + ziel);
    const std::string stamm = ziel.substr(0, ziel.rfind('.'));
    DeleteFileW(breit(stamm + ".ausgabe").c_str());
    DeleteFileW(breit(stamm + ".status").c_str());
    if (!ausgabe.empty()) schreiben(stamm + ".ausgabe", ausgabe);
    if (status != 0) schreiben(stamm + ".status", std::to_string(status));
    return ziel;
}

void Fall::umgebungSetzen(const std::string& name, std::optional<std::string> wert) {
    umgebung_[gross(name)] = std::move(wert);
    umgebungsNamen_[gross(name)] = name;
}

Lauf Fall::launcherStarten(std::chrono::milliseconds grenze) {
    if (launcher_.empty()) throw std::logic_error("kein Launcher abgelegt");
    return ausfuehren(launcher_, "\"" + launcher_ + "\"", grenze);
}

Lauf Fall::ausfuehren(const std::string& programm, const std::string& befehlszeile,
                      std::chrono::milliseconds grenze) {
    const std::string protokoll = pfad("protokoll.jsonl");
    schreiben(protokoll, "");

    // The job holds the program and all it starts, so that the run ends only when the last of
    // them has ended, and nothing outlives the case.
    Griff job(CreateJobObjectW(nullptr, nullptr));
    if (job.h) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
        grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &grenzen,
                                sizeof grenzen);
    }

    std::wstring zeile = breit(befehlszeile);
    const std::wstring block = umgebungsBlock(umgebung_, umgebungsNamen_);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION prozess{};
    // A console stand-in started directly gets a console of its own rather than the harness's.
    if (!CreateProcessW(breit(programm).c_str(), zeile.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW,
                        const_cast<wchar_t*>(block.c_str()), breit(pfad("arbeit")).c_str(), &start,
                        &prozess))
        scheitern("CreateProcessW " + programm);
    Griff prozessGriff(prozess.hProcess);
    Griff fadenGriff(prozess.hThread);
    const bool imJob = job.h && AssignProcessToJobObject(job.h, prozess.hProcess);

    Lauf lauf;
    {
        Waechter waechter(imJob ? job.h : nullptr, prozess.dwProcessId, protokoll);
        ResumeThread(prozess.hThread);
        const auto ende = std::chrono::steady_clock::now() + grenze;
        lauf.beendet = endeAbwarten(prozess.hProcess, grenze, lauf.spitzeArbeitsspeicher);
        while (lauf.beendet && imJob && !jobLeer(job.h)) {
            if (std::chrono::steady_clock::now() > ende) {
                lauf.beendet = false;
                break;
            }
            Sleep(10);
        }
        if (!lauf.beendet) {
            if (imJob) TerminateJobObject(job.h, 1);
            TerminateProcess(prozess.hProcess, 1);
            WaitForSingleObject(prozess.hProcess, 5000);
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(prozess.hProcess, &code);
    lauf.exitCode = code;
    lauf.ereignisse = protokollLesen(lesen(protokoll).value_or(""));
    return lauf;
}

}  // namespace quendrel::e2e
