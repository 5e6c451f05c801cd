// The system interface's promises, kept by the fake.
#include "system_vertrag.h"
#include "fake_system.h"

namespace quendrel::test {

namespace {

class FakePruefstand final : public Pruefstand {
public:
    FakePruefstand() { system_.ordner(ordner_); }

    WindowsDienste& system() override { return system_; }
    const std::string& ordner() const override { return ordner_; }
    void dateiAnlegen(const std::string& pfad, const Bytes& inhalt) override {
        system_.datei(pfad, inhalt);
    }
    void aktuellerOrdnerSetzen(const std::string& pfad) override {
        system_.aktuellerOrdnerWert = pfad;
    }
    void umgebungSetzen(const std::string& name, const std::optional<std::string>& wert) override {
        if (wert) system_.setzeUmgebung(name, *wert);
        else system_.loescheUmgebung(name);
    }
    void shellOrdnerSetzen(ShellOrdner ordner, const std::string& pfad) override {
        system_.shellOrdner[ordner] = pfad;
    }
    // The fake keeps what it was given; the first icon is the only one a link names.
    std::optional<GelesenerLink> linkLesen(const std::string& pfad) override {
        const Verknuepfung* link = system_.verknuepfungLesen(pfad);
        if (!link) return std::nullopt;
        return GelesenerLink{link->ziel, link->symbol, 0, link->arbeitsordner, link->beschreibung};
    }

private:
    FakeSystem system_;
    std::string ordner_ = "C:\\Users\\ana\\AppData\\Local\\Temp\\vertrag";
};

}  // namespace

std::unique_ptr<Pruefstand> pruefstandAnlegen() { return std::make_unique<FakePruefstand>(); }

}  // namespace quendrel::test
