// The system interface's promises, kept by the Win32 layer on the real file system.
#include "system_vertrag.h"
#include "dateien.h"
#include "fehler.h"
#include "pfade.h"
#include "shell_ordner.h"
#include "testumfeld.h"

#include <shlobj.h>

namespace quendrel::test {

namespace {

// A text the link object hands out into a buffer of the caller's.
template <class Holen>
std::string linkText(Holen holen) {
    std::wstring puffer(32768, L'\0');
    if (FAILED(holen(puffer.data(), static_cast<int>(puffer.size())))) return "(unreadable)";
    puffer.resize(wcsnlen(puffer.c_str(), puffer.size()));
    return win::schmal(puffer);
}

// The link as the shell's own link object loads it.
std::optional<GelesenerLink> linkLadenUndLesen(const std::string& pfad) {
    if (!gibtEs(pfad)) return std::nullopt;
    win::ComRaum raum(CoInitializeEx, CoUninitialize);
    win::ComZeiger<IShellLinkW> link;
    win::ComZeiger<IPersistFile> datei;
    if (!raum.bereit() ||
        FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.ablage())) ||
        FAILED(link.fragen(IID_IPersistFile, datei)) ||
        FAILED(datei->Load(w(pfad).c_str(), STGM_READ)))
        return std::nullopt;
    GelesenerLink gelesen;
    gelesen.ziel =
        linkText([&](wchar_t* p, int n) { return link->GetPath(p, n, nullptr, SLGP_RAWPATH); });
    gelesen.symbol = linkText(
        [&](wchar_t* p, int n) { return link->GetIconLocation(p, n, &gelesen.symbolIndex); });
    gelesen.arbeitsordner =
        linkText([&](wchar_t* p, int n) { return link->GetWorkingDirectory(p, n); });
    gelesen.beschreibung = linkText([&](wchar_t* p, int n) { return link->GetDescription(p, n); });
    return gelesen;
}

class WindowsPruefstand final : public Pruefstand {
public:
    WindowsPruefstand() {
        static int zaehler = 0;
        // Wine reuses process ids from one run to the next; the tick count keeps names apart.
        ordner_ = stuetze::tempOrdner() + "\\quendrel-vertrag-" +
                  std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) +
                  "-" + std::to_string(++zaehler);
        if (!CreateDirectoryW(stuetze::w(ordner_).c_str(), nullptr)) stuetze::scheitern(ordner_);
    }
    ~WindowsPruefstand() override {
        // Last first, so that a name set twice gets its first value back.
        while (!umgebung_.empty()) umgebung_.pop_back();
        while (!shellOrdner_.empty()) shellOrdner_.pop_back();
        hier_.reset();  // the current folder cannot be removed
        baumLoeschen(ordner_);
    }

    WindowsDienste& system() override { return system_; }
    const std::string& ordner() const override { return ordner_; }
    void dateiAnlegen(const std::string& pfad, const Bytes& inhalt) override {
        auto geschrieben = stuetze::dateiSchreiben(pfad, inhalt);
        ASSERT_TRUE(geschrieben) << geschrieben.fehler();
    }
    void aktuellerOrdnerSetzen(const std::string& pfad) override {
        hier_.reset();
        hier_.emplace(pfad);
    }
    void umgebungSetzen(const std::string& name, const std::optional<std::string>& wert) override {
        umgebung_.push_back(std::make_unique<UmgebungsWert>(name, wert));
    }
    // Prefix-wide values: the test program runs alone in its prefix (a CTest resource lock).
    void shellOrdnerSetzen(ShellOrdner ordner, const std::string& pfad) override {
        shellOrdner_.push_back(std::make_unique<stuetze::ShellOrdnerUmleitung>(
            ordner == ShellOrdner::desktop ? "Desktop" : "Programs", pfad));
    }
    std::optional<GelesenerLink> linkLesen(const std::string& pfad) override {
        return linkLadenUndLesen(pfad);
    }

private:
    WindowsSystem system_;
    std::string ordner_;
    std::vector<std::unique_ptr<UmgebungsWert>> umgebung_;
    std::vector<std::unique_ptr<stuetze::ShellOrdnerUmleitung>> shellOrdner_;
    std::optional<AktuellerOrdner> hier_;
};

}  // namespace

std::unique_ptr<Pruefstand> pruefstandAnlegen() { return std::make_unique<WindowsPruefstand>(); }

}  // namespace quendrel::test
