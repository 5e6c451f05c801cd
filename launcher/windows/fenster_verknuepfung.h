// The app window's id on the launcher's shortcuts. The browser gives an --app window an
// AppUserModelID of its own; Windows groups a window with the shortcut that carries the same id,
// so with it on our links the running app stays under the Quendrel button and "Pin to taskbar"
// pins our link, not the browser.
#pragma once

#include <string>

#include "stufen.h"
#include "windows_dienste.h"

namespace quendrel {

// The id the browser `befehl` gives the app window on `adresse` with our profile folder
// `profilOrdner` as its data folder; "" when the browser's rule is not known.
std::string appFensterKennung(const BrowserBefehl& befehl, const std::string& adresse,
                              const std::string& profilOrdner);

// Keeps the id of the links in step with `kennung`, recorded in the file "app-fenster" beside the
// installed copy. When it differs from the record, or `frischeLinks` (a link just made carries no
// id), it goes onto each Quendrel.lnk there is: on the Desktop, in the Start menu's Programs and
// a taskbar pin of the installed copy; then the record is written. An empty id is removed from
// the links, and the record with it. Unchanged, nothing but the record is read. A missing link is
// skipped, and a failure changes nothing else: the window opens all the same.
void kennungAnVerknuepfungen(WindowsDienste& system, const std::string& kennung, bool frischeLinks);

}  // namespace quendrel
