// What each operating system does in its own way during a start: the seam between the portable
// sequence (ablauf, app_fenster) and a system's stages (windows/, linux/).
#pragma once

#include <string>
#include <vector>

#include "system.h"
#include "ziel.h"

namespace quendrel {

// The browser program first, then its leading arguments. Empty when none is known.
using BrowserBefehl = std::vector<std::string>;

struct StandardBrowserInfo {
    BrowserBefehl befehl;
    std::string art;  // "chromium", "andere" or ""
};

class Stufen {
public:
    Stufen() = default;
    Stufen(const Stufen&) = delete;
    Stufen& operator=(const Stufen&) = delete;
    virtual ~Stufen() = default;

    // The running program's file with its links resolved, or as the system reported it.
    virtual std::string eigenerPfad() = 0;
    // The server.json files to try, in order, when the own file carries no address.
    virtual std::vector<std::string> serverJsonOrte(const std::string& eigenerPfad) = 0;
    // Tells the user; returns once the user has seen it.
    virtual void meldung(const std::string& text) = 0;
    // The same, marked as a warning: the launcher refused to go on.
    virtual void warnung(const std::string& text) = 0;
    // Installs the launcher for the user unless it runs from its installed place; the installed
    // copy gets the record this run found.
    virtual void installieren(const std::string& eigenerPfad, const GeladenesZiel& ziel) = 0;
    // The user's default browser: its command and kind; empty when nothing is known.
    virtual StandardBrowserInfo standardBrowserFinden() = 0;
    // The first installed Chromium-family browser the system's search finds, or an empty command.
    virtual BrowserBefehl browserSuchen() = 0;
    // The browser profile folder of ours that this browser can reach.
    virtual std::string profilOrdner(const BrowserBefehl& befehl) = 0;
    // What the desktop needs to know of the app window before the browser opens it on the
    // address; failures ignored.
    virtual void vorAppFenster(const BrowserBefehl& befehl, const std::string& adresse) = 0;
    // Hands the address to the system's URL handler; failures ignored.
    virtual void standardBrowser(const std::string& adresse) = 0;
};

}  // namespace quendrel
