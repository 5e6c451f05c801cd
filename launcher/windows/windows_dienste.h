// What the Windows stages need of the system beyond the portable operations: the link walk of the
// own path, the message box, the shell links and the app window's id on them, and a fresh file
// for what reg exports. WindowsSystem (win32/) is the
// real one; the native tests use a fake.
#pragma once

#include <optional>
#include <string>

#include "system.h"

namespace quendrel {

// One element of a path, as the link-resolution walk needs to know it.
enum class ElementArt {
    fehlt,         // nothing by that name
    eintrag,       // an ordinary file or folder
    verknuepfung,  // a symbolic link; its target is in `ziel`
    anderer,       // a junction or another reparse point: the walk cannot see through it
};

struct ElementInfo {
    ElementArt art = ElementArt::fehlt;
    std::string name;  // the element's name as the file system stores it (case, long name)
    std::string ziel;  // a link's target as stored: absolute, or relative to the link's folder
};

// ---- shell links ----

// The current user's folders a shell link can be placed in, as the shell itself knows them: a
// redirected Desktop is where the user has moved it.
enum class ShellOrdner {
    desktop,    // the Desktop
    programme,  // the Start menu's Programs folder
};

// A shell link (.lnk) to a program: what the shell shows and starts.
struct Verknuepfung {
    ShellOrdner ordner = ShellOrdner::desktop;
    std::string name;           // the link file's name inside the folder, "Quendrel.lnk"
    std::string ziel;           // the program it starts
    std::string symbol;         // the icon file; its first icon is shown
    std::string arbeitsordner;  // the folder the program is started in
    std::string beschreibung;   // the tooltip
};

enum class Verknuepft {
    neu,         // no link was there before
    ersetzt,     // a link of that name was replaced
    ohneOrdner,  // the shell folder does not exist: nothing was made, and no folder either
};

class WindowsDienste : public System {
public:
    // The last element of an absolute path whose earlier elements hold no links.
    virtual ElementInfo elementPruefen(const std::string& pfad) = 0;
    // A modal message box; returns when the user has dismissed it.
    virtual void nachrichtZeigen(const std::string& text, const std::string& titel,
                                 unsigned stil) = 0;

    // Creates or replaces the link in its shell folder and tells the shell, so that a Desktop on
    // screen shows it at once. A missing shell folder is not created.
    virtual Ergebnis<Verknuepft> verknuepfungAnlegen(const Verknuepfung& link) = 0;
    // The shell folder's path for this user; nothing when the shell names none or it is not there.
    virtual std::optional<std::string> shellOrdnerPfad(ShellOrdner ordner) = 0;
    // The program an existing link starts, as the link stores it.
    virtual Ergebnis<std::string> linkZiel(const std::string& pfad) = 0;
    // Sets the AppUserModelID (System.AppUserModel.ID) on an existing link through the link's own
    // property store, or removes it when `kennung` is empty, saves the link and tells the shell.
    // The taskbar groups the windows of that id under the link's button.
    virtual Ergebnis<void> appKennungSetzen(const std::string& pfad,
                                            const std::string& kennung) = 0;

    // The user's folder for temporary files; "" when the system names none.
    virtual std::string tempOrdner() = 0;
    // Creates an empty file, closed again at once; fails when anything is there by that name.
    virtual Ergebnis<void> dateiNeuAnlegen(const std::string& pfad) = 0;
};

}  // namespace quendrel
