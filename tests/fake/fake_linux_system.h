// An in-memory Linux for the native tests of the Linux stages: a small file system with Linux's
// rules (case matters, '/' alone separates, rights per file), an environment, and a record of
// everything the launcher asked for, in order.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "linux_dienste.h"

namespace quendrel::test {

class FakeLinuxSystem : public LinuxDienste {
public:
    struct Eintrag {
        bool istOrdner = false;
        Bytes inhalt;
        bool ausfuehrbar = false;
        bool ungesichert = false;  // written but not yet flushed
    };

    // --- setting up -------------------------------------------------------------------------
    // Parent folders are made as needed.
    void datei(const std::string& pfad, Bytes inhalt = {}, bool ausfuehrbar = false);
    void programm(const std::string& pfad) { datei(pfad, "#!/bin/sh\n", true); }
    void ordner(const std::string& pfad);
    void setzeUmgebung(const std::string& name, const std::string& wert) { umgebung_[name] = wert; }
    void loescheUmgebung(const std::string& name) { umgebung_.erase(name); }

    std::string eigenerPfadWert = "/home/ana/Downloads/quendrel";
    std::string aktuellerOrdnerWert = "/home/ana/Downloads";
    std::uint32_t prozessKennungWert = 4242;
    std::string kontoHeimWert;  // the user database's home; none unless set
    // The running program's file as the layer opened it at the start: reads of eigenerPfadWert
    // give these bytes, whatever lies at that path by now. Unset, they read the path's file.
    std::optional<Bytes> laufendeDatei;
    std::set<std::string> unlesbar;        // reads fail
    std::set<std::string> schreibFehler;   // cannot be created for writing
    std::set<std::string> ersetzenFehler;  // targets that cannot be replaced
    std::set<std::string> sichernFehler;   // the flush fails
    std::set<std::string> ordnerFehler;    // folders that cannot be made
    // Decides each start; without it a start of a program that is there succeeds with no output.
    // A bare name is looked up on PATH first, as the real layer does; not found, the start fails,
    // and so does a relative path.
    std::function<Ergebnis<Bytes>(const Start&)> beimStart;
    // The monotonic clock: still unless a test moves it on, or a pause does.
    std::chrono::milliseconds uhrWert{7'000'000};

    // --- what was asked ---------------------------------------------------------------------
    // One line per effect or file query, in order: "ende P", "lesen P", "oeffnen P",
    // "anlegen P" (or "anlegen P 0755"), "sichern P", "ersetzen Q -> Z", "loeschen P",
    // "ordner P", "start PROGRAMM", "stderr TEXT", "schlafen N ms". Reads and writes of pieces
    // are not listed.
    std::vector<std::string> protokoll;
    std::vector<Start> starts;  // as asked, the program before its lookup
    // The time limit of each start, in the order of `starts`; none for one through `starten`.
    std::vector<std::optional<std::chrono::milliseconds>> fristen;
    // Each pause asked for; the clock moves on by it instead of the test sleeping.
    std::vector<std::chrono::milliseconds> pausen;
    std::vector<std::string> fehlerAusgabe;

    const Eintrag* finden(const std::string& pfad) const;
    std::optional<Bytes> inhalt(const std::string& pfad) const;
    // The paths of all files below the folder, sorted.
    std::vector<std::string> dateienUnter(const std::string& ordner) const;

    // --- LinuxDienste -----------------------------------------------------------------------
    std::string eigenerPfad() override { return eigenerPfadWert; }
    std::optional<std::string> umgebungsVariable(const std::string& name) override;
    std::string aktuellerOrdner() override { return aktuellerOrdnerWert; }
    Ergebnis<Bytes> endeLesen(const std::string& pfad, std::uint64_t hoechstens) override;
    Ergebnis<Bytes> dateiLesen(const std::string& pfad, std::uint64_t hoechstens) override;
    Ergebnis<std::unique_ptr<LeseDatei>> dateiZumLesen(const std::string& pfad) override;
    Ergebnis<std::unique_ptr<SchreibDatei>> dateiZumSchreiben(const std::string& pfad,
                                                              Rechte rechte) override;
    std::uint32_t prozessKennung() override { return prozessKennungWert; }
    Ergebnis<void> dateiErsetzen(const std::string& quelle, const std::string& ziel) override;
    void dateiLoeschen(const std::string& pfad) override;
    bool ordnerAnlegen(const std::string& pfad) override;
    PfadArt pfadPruefen(const std::string& pfad) override;
    bool gleicheDatei(const std::string& a, const std::string& b) override;
    Ergebnis<Bytes> starten(const Start& start) override;
    // Real cryptography, as the real layer has it; protocol "signatur".
    bool signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                         const Signatur& signatur) override;
    bool istAusfuehrbar(const std::string& pfad) override;
    void fehlerAusgeben(const std::string& text) override;
    std::string kontoHeim() override { return kontoHeimWert; }
    // Recorded with its limit; decided as any other start.
    Ergebnis<Bytes> befristetStarten(const Start& start, std::chrono::milliseconds frist) override;
    std::chrono::milliseconds uhr() override { return uhrWert; }
    void schlafen(std::chrono::milliseconds dauer) override;

private:
    class Leser;
    class Schreiber;

    // Relative paths from the current folder; "//", "/./" and a trailing "/" dropped.
    std::string schluessel(const std::string& pfad) const;
    std::optional<Bytes> gelesen(const std::string& pfad) const;
    void elternAnlegen(const std::string& schluessel);
    Ergebnis<Bytes> startenMitFrist(const Start& start,
                                    std::optional<std::chrono::milliseconds> frist);

    std::map<std::string, Eintrag> eintraege_;
    std::map<std::string, std::string> umgebung_;
};

}  // namespace quendrel::test
