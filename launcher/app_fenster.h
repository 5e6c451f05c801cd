// The app window: which browser, which switches, which profile.
#pragma once

#include <string>
#include <vector>

#include "stufen.h"
#include "system.h"

namespace quendrel {

// The browser the app window opens in: the default one if it is of the Chromium family and its
// command is known, none if it is of another family, else the first the system's search finds.
BrowserBefehl browserWaehlen(Stufen& stufen);

// The launcher's switches, in their order, after the browser's own leading arguments.
std::vector<std::string> appArgumente(const std::string& url, const std::string& pin,
                                      const std::string& profil);

// Starts a Chromium-family browser's app window on the app address. True when a browser
// process was started; a failed start is told to the user.
bool appFensterOeffnen(System& system, Stufen& stufen, const std::string& url,
                       const std::string& pin);

}  // namespace quendrel
