// The system interface's promises, kept by the Win32 layer on the real file system.
#include "system_vertrag.h"
#include "dateien.h"
#include "fehler.h"
#include "pfade.h"
#include "testumfeld.h"

namespace quendrel::test {

namespace {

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

private:
    WindowsSystem system_;
    std::string ordner_;
    std::vector<std::unique_ptr<UmgebungsWert>> umgebung_;
    std::optional<AktuellerOrdner> hier_;
};

}  // namespace

std::unique_ptr<Pruefstand> pruefstandAnlegen() { return std::make_unique<WindowsPruefstand>(); }

}  // namespace quendrel::test
