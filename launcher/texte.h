// Every text the launcher writes, in one place: the messages the user sees, their title, the
// menu entry's comment, and the reasons its errors give.
#pragma once

#include <string>
#include <string_view>

namespace quendrel {

// ---- the message boxes ----

inline constexpr const char* kTitel = "Quendrel";

inline constexpr const char* kKeineAdresse =
    "Diese Datei enthält keine Serveradresse.\n\n"
    "Bitte die App erneut von der Quendrel-Seite herunterladen.";

// A keyed launcher whose sources named a web address the service did not sign. It never names
// the address (whoever changed the file chose it), nor says what was changed: the download, or a
// server.json beside it.
inline constexpr const char* kNichtBestaetigt =
    "Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt. "
    "Quendrel öffnet sie deshalb nicht.\n\n"
    "Lade Quendrel bitte noch einmal von der Seite deines Servers herunter.";

inline constexpr const char* kEingerichtet =
    "Quendrel wurde eingerichtet.\n\n"
    "Ab jetzt startest du die App über das Symbol auf dem Desktop oder im Startmenü. "
    "Die heruntergeladene Datei kannst du löschen.";

// On Linux the app is found in the applications menu and the desktop folder.
inline constexpr const char* kEingerichtetLinux =
    "Quendrel wurde eingerichtet.\n\n"
    "Ab jetzt startest du die App über das Symbol im Anwendungsmenü oder auf dem Desktop. "
    "Die heruntergeladene Datei kannst du löschen.";

// Followed by the reason the start failed.
inline constexpr const char* kAppFensterFehler = "Das App-Fenster konnte nicht geöffnet werden:\n";

// ---- the Linux desktop entry ----

// What the applications menu shows under the name.
inline constexpr const char* kEintragKommentar = "Sprachchat über deinen Quendrel-Server";

// ---- reasons, after the name of what failed ----

// „<was>“: <grund>
inline std::string genannt(std::string_view was, std::string_view grund) {
    return "„" + std::string(was) + "“: " + std::string(grund);
}

// A child program (shown in the box above).
inline constexpr const char* kNichtGefunden = "Programm nicht gefunden";
inline constexpr const char* kNurRelativ =
    "nur relativ zum aktuellen Ordner gefunden, daher nicht gestartet";
inline constexpr const char* kNullzeichen = "Programmname oder Argument enthält ein Nullzeichen";
// A child program waited for that did not end well.
inline std::string mitStatusBeendet(int status) {
    return "endete mit Status " + std::to_string(status);
}
inline std::string durchSignalBeendet(int signal) {
    return "durch Signal " + std::to_string(signal) + " beendet";
}
// A child program given a time limit that had not ended by then, and was killed.
inline std::string nachFristAbgebrochen(long long ms) {
    return "nach " + std::to_string(ms) + " ms nicht beendet, abgebrochen";
}
// After the system's own text for an error, with its number: "… (Fehler 2)".
inline constexpr const char* kFehlerNummer = "Fehler";

// The walk through the own path's links (its failure only means the path stays as reported).
inline constexpr const char* kKeinVollstaendigerPfad = "kein vollständiger Pfad";
inline constexpr const char* kNichtVorhanden = "nicht vorhanden";
inline constexpr const char* kAndererAnalysepunkt = "Analysepunkt, der kein symbolischer Link ist";
inline constexpr const char* kZuVieleVerknuepfungen = "zu viele symbolische Links";
inline constexpr const char* kLinkzielUnaufloesbar = "Linkziel nicht auflösbar";

// The target record (its failure shows as kKeineAdresse, or as kNichtBestaetigt for the second).
inline constexpr const char* kKeineServeradresse = "keine Serveradresse gefunden";
inline constexpr const char* kServeradresseNichtBestaetigt =
    "Serveradresse nicht vom Quendrel-Dienst bestätigt";

}  // namespace quendrel
