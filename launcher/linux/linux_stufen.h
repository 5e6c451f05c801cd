// The Linux stages of a start: the own path as the kernel reports it, the XDG installation,
// messages by dialog program, the default browser through xdg-settings, the search on PATH and
// xdg-open.
#pragma once

#include "dienst_signatur.h"
#include "linux_dienste.h"
#include "linux_installation.h"
#include "stufen.h"

namespace quendrel {

class LinuxStufen final : public Stufen {
public:
    explicit LinuxStufen(LinuxDienste& system) : system_(system) {}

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
    LinuxDienste& system_;
    // When this start last changed an entry the desktop's shell reads.
    linuxstufe::EintragGeaendert eintragGeaendert_;
};

// One start of the Linux launcher: the portable sequence with the Linux stages, trusting the
// service's keys of the launcher's own table unless a test names others.
void linuxMain(LinuxDienste& system,
               const DienstSchluesselListe& schluessel = eingebauteSchluessel());

}  // namespace quendrel
