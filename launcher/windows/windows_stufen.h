// The Windows stages of a start: the own path's link walk, the message box, the installation
// with its shortcuts, the registry's default browser, the search in the program folders and the
// app window's id on the shortcuts.
#pragma once

#include "dienst_signatur.h"
#include "stufen.h"
#include "windows_dienste.h"

namespace quendrel {

class WindowsStufen final : public Stufen {
public:
    explicit WindowsStufen(WindowsDienste& system) : system_(system) {}

    std::string eigenerPfad() override;
    std::vector<std::string> serverJsonOrte(const std::string& eigenerPfad) override;
    void meldung(const std::string& text) override;
    void warnung(const std::string& text) override;
    void installieren(const std::string& eigenerPfad, const GeladenesZiel& ziel) override;
    StandardBrowserInfo standardBrowserFinden() override;
    BrowserBefehl browserSuchen() override;
    std::string profilOrdner(const BrowserBefehl& befehl) override;
    void vorAppFenster(const BrowserBefehl& befehl, const std::string& adresse) override;
    void standardBrowser(const std::string& adresse) override;

private:
    WindowsDienste& system_;
    bool linksGemacht_ = false;  // this start's installation made or replaced a shortcut
};

// One start of the Windows launcher: the portable sequence with the Windows stages, trusting the
// service's keys of the launcher's own table unless a test names others.
void windowsMain(WindowsDienste& system,
                 const DienstSchluesselListe& schluessel = eingebauteSchluessel());

}  // namespace quendrel
