// The system layer on POSIX: the only implementation of LinuxDienste outside the tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

#include "deskriptor.h"
#include "linux_dienste.h"

namespace quendrel {

class LinuxSystem final : public LinuxDienste {
public:
    // Opens the running program's own file.
    LinuxSystem();
    LinuxSystem(const LinuxSystem&) = delete;
    LinuxSystem& operator=(const LinuxSystem&) = delete;
    // Collects the children not waited for that have ended by now.
    ~LinuxSystem() override;

    std::string eigenerPfad() override;
    std::optional<std::string> umgebungsVariable(const std::string& name) override;
    std::string aktuellerOrdner() override;
    Ergebnis<Bytes> endeLesen(const std::string& pfad, std::uint64_t hoechstens) override;
    Ergebnis<Bytes> dateiLesen(const std::string& pfad, std::uint64_t hoechstens) override;
    Ergebnis<std::unique_ptr<LeseDatei>> dateiZumLesen(const std::string& pfad) override;
    Ergebnis<std::unique_ptr<SchreibDatei>> dateiZumSchreiben(const std::string& pfad,
                                                              Rechte rechte) override;
    std::uint32_t prozessKennung() override;
    Ergebnis<void> dateiErsetzen(const std::string& quelle, const std::string& ziel) override;
    void dateiLoeschen(const std::string& pfad) override;
    bool ordnerAnlegen(const std::string& pfad) override;
    PfadArt pfadPruefen(const std::string& pfad) override;
    bool gleicheDatei(const std::string& a, const std::string& b) override;
    Ergebnis<Bytes> starten(const Start& start) override;
    bool signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                         const Signatur& signatur) override;
    bool istAusfuehrbar(const std::string& pfad) override;
    void fehlerAusgeben(const std::string& text) override;
    std::string kontoHeim() override;
    Ergebnis<Bytes> befristetStarten(const Start& start, std::chrono::milliseconds frist) override;
    std::chrono::milliseconds uhr() override;
    void schlafen(std::chrono::milliseconds dauer) override;

    // Reaps every child started without waiting that has ended, so that none stays a zombie
    // while the launcher runs on (a message dialog waited for, the next start). Those still
    // running are left to the system when the launcher ends.
    void beendeteAbholen();

private:
    Ergebnis<Bytes> startenMitFrist(const Start& start,
                                    std::optional<std::chrono::milliseconds> frist);

    std::vector<pid_t> losgelassen_;  // started with Warten::nicht, not yet reaped
    posix::Deskriptor eigeneDatei_;   // the running program, as the kernel holds it
    std::string eigenerPfad_;
};

}  // namespace quendrel
