// An in-memory system for the native tests: a small case-insensitive file system, an
// environment, and a record of everything the launcher asked for, in order.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "windows_dienste.h"

namespace quendrel::test {

class FakeSystem : public WindowsDienste {
public:
    enum class Art { datei, ordner, verknuepfung, anderer };

    struct Eintrag {
        Art art = Art::datei;
        std::string pfad;  // as spelled when it was made: the stored spelling
        Bytes inhalt;
        std::string ziel;          // of a link
        bool ungesichert = false;  // written but not yet flushed: a power cut could lose it
    };

    struct Meldung {
        std::string text;
        std::string titel;
        unsigned stil = 0;
    };

    // --- setting up -------------------------------------------------------------------------
    // Parent folders are made as needed, spelled as in the given path.
    void datei(const std::string& pfad, Bytes inhalt = {});
    void ordner(const std::string& pfad);
    void verknuepfung(const std::string& pfad, const std::string& ziel);
    void analysepunkt(const std::string& pfad);  // a junction or other reparse point
    // Another spelling (a short 8.3 name, say) for an existing entry: `elementPruefen` on the
    // alias reports the stored name of `echt`.
    void alias(const std::string& alias, const std::string& echt);
    void setzeUmgebung(const std::string& name, const std::string& wert) {
        umgebung_[gross(name)] = wert;
    }
    void loescheUmgebung(const std::string& name) { umgebung_.erase(gross(name)); }

    std::string modulPfad;
    std::string aktuellerOrdnerWert = "C:\\Users\\ana\\Downloads";
    std::set<std::string> unlesbar;        // paths (any spelling) whose reads fail
    std::set<std::string> schreibFehler;   // paths that cannot be created for writing
    std::set<std::string> ersetzenFehler;  // targets that cannot be replaced (a running program)
    // Faults of files read and written in pieces, by path.
    std::set<std::string> leseFehler;                       // a read fails after the opening
    std::set<std::string> platzFehler;                      // a write fails, as on a full disk
    std::set<std::string> sichernFehler;                    // the flush fails
    std::size_t leseStueck = static_cast<std::size_t>(-1);  // at most this much per read
    // Runs before each read of a file opened for reading, with what was read of it so far: a
    // test changes the file there as another program would while it is read.
    std::function<void(const std::string& pfad, std::uint64_t gelesen)> beimLesen;
    // The protocol line at which the next operation runs out of memory (std::bad_alloc).
    std::string speicherMangelBei;
    std::uint32_t prozessKennungWert = 4242;
    bool ordnerFehler = false;  // folder creation fails
    // Decides each start of a program that is there; without it such a start succeeds with no
    // output. A start of a path where no file is fails first, as it would on Windows.
    std::function<Ergebnis<Bytes>(const Start&)> beimStart;

    // --- what was asked ---------------------------------------------------------------------
    // One line per effect or file query, in order: "ende P", "lesen P",
    // "oeffnen P", "anlegen P", "neu P", "sichern P", "ersetzen Q -> Z", "loeschen P", "ordner P",
    // "start PROGRAMM", "meldung TEXT", and the shell links' lines below. Reads and writes of pieces
    // are not listed.
    std::vector<std::string> protokoll;
    std::vector<Start> starts;
    std::vector<Meldung> meldungen;

    const Eintrag* finden(const std::string& pfad) const;  // no links followed
    std::optional<Bytes> inhalt(const std::string& pfad) const;
    // The names of the entries directly inside the folder, sorted.
    std::vector<std::string> unter(const std::string& ordner) const;
    // Just the lines of the protocol that begin with the given word.
    std::vector<std::string> nur(const std::string& art) const;

    // --- System -----------------------------------------------------------------------------
    std::string eigenerPfad() override { return modulPfad; }
    ElementInfo elementPruefen(const std::string& pfad) override;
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
    // Real cryptography, as the Linux layer has it; protocol "signatur".
    bool signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                         const Signatur& signatur) override;
    void nachrichtZeigen(const std::string& text, const std::string& titel, unsigned stil) override;

    // --- shell links --------------------------------------------------------------------------
    // Where the shell folders lie. One taken out of the map, or whose folder is not there, is
    // missing, as the shell reports it.
    std::map<ShellOrdner, std::string> shellOrdner = {
        {ShellOrdner::desktop, "C:\\Users\\ana\\Desktop"},
        {ShellOrdner::programme,
         "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    };
    // Makes the folders of the map, as a user's profile has them.
    void shellOrdnerAnlegen();
    // Protocol "verknuepfung desktop NAME" or "verknuepfung programme NAME"; the link is a file in
    // its folder, its fields kept apart.
    Ergebnis<Verknuepft> verknuepfungAnlegen(const Verknuepfung& link) override;
    // The fields of the link last made at the path (any spelling); nullptr when none was.
    const Verknuepfung* verknuepfungLesen(const std::string& pfad) const;
    // A link the user keeps (a taskbar pin, say) at the path, to the program `ziel`.
    void shellLink(const std::string& pfad, const std::string& ziel);
    // Protocol "shellordner desktop" or "shellordner programme"; the map's folder if it is there.
    std::optional<std::string> shellOrdnerPfad(ShellOrdner ordner) override;
    // Protocol "linkziel P"; fails where no link is.
    Ergebnis<std::string> linkZiel(const std::string& pfad) override;
    // Protocol "appkennung P K" ("appkennung P -" for a removal); fails where no link is and for
    // the paths in `appKennungFehler`. A link made or replaced afterwards has no id again.
    Ergebnis<void> appKennungSetzen(const std::string& pfad, const std::string& kennung) override;
    std::set<std::string> appKennungFehler;
    // The id the link at the path carries; nothing when it has none.
    std::optional<std::string> appKennung(const std::string& pfad) const;

    // The temporary folder, made once it is asked for (as on every Windows, it is there) unless
    // something else stands at its place; and the file made fresh ("neu P" in the protocol): it
    // fails where anything is, where the folder is missing, and for the paths in `schreibFehler`.
    std::string tempOrdnerWert = "C:\\Users\\ana\\AppData\\Local\\Temp";
    std::string tempOrdner() override;
    Ergebnis<void> dateiNeuAnlegen(const std::string& pfad) override;

private:
    std::map<std::string, Verknuepfung> links_;        // key of the link file -> its fields
    std::map<std::string, std::string> appKennungen_;  // key of the link file -> its id

    class Leser;
    class Schreiber;

    void protokollieren(std::string zeile);
    std::string schluessel(const std::string& pfad) const;
    static std::string gross(const std::string& s);
    void eintragen(const std::string& pfad, Eintrag eintrag);
    void elternAnlegen(const std::string& pfad);
    // Follows links at the end of the path; nullptr when nothing is there.
    const Eintrag* folgen(const std::string& pfad) const;
    bool enthalten(const std::set<std::string>& menge, const std::string& pfad) const;
    // The file as a reader may open it; nullptr when none may.
    const Eintrag* lesbar(const std::string& pfad) const;
    // Whether the folder the path names an entry in is there.
    bool imOrdner(const std::string& pfad) const;
    // The entry at the path or, failing that, the nearest above it.
    const Eintrag* naechsterVorhandener(const std::string& pfad) const;
    // A volume's root: always there, as a folder.
    static bool istLaufwerk(const std::string& pfad);

    std::map<std::string, Eintrag> eintraege_;
    std::map<std::string, std::string> aliasNamen_;  // key of alias -> stored name
    std::map<std::string, std::string> umgebung_;
    std::set<std::string> offenZumSchreiben_;  // keys: such a file can be neither moved nor deleted
};

}  // namespace quendrel::test
