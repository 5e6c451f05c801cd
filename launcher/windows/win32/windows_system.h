// The system layer on Win32: the only implementation of System outside the tests.
#pragma once

#include "windows_dienste.h"

namespace quendrel {

class WindowsSystem final : public WindowsDienste {
public:
    std::string eigenerPfad() override;
    ElementInfo elementPruefen(const std::string& pfad) override;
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
    void nachrichtZeigen(const std::string& text, const std::string& titel, unsigned stil) override;

    // Shell links (verknuepfung.cpp).
    Ergebnis<Verknuepft> verknuepfungAnlegen(const Verknuepfung& link) override;
    std::optional<std::string> shellOrdnerPfad(ShellOrdner ordner) override;
    Ergebnis<std::string> linkZiel(const std::string& pfad) override;
    Ergebnis<void> appKennungSetzen(const std::string& pfad, const std::string& kennung) override;
    std::string tempOrdner() override;
    Ergebnis<void> dateiNeuAnlegen(const std::string& pfad) override;
};

}  // namespace quendrel
