// Windows on the screen as the programs around the launcher read them: the message boxes a test
// looks at, of its own process or of another.
#pragma once

#include <string>

#include "win32.h"

namespace quendrel::stuetze {

// The window's text, however long: a caption, or a control's content. Asked by message, since
// GetWindowTextW does not ask a control of another process for its text.
std::string fensterText(HWND fenster);

}  // namespace quendrel::stuetze
