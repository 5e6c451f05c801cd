// The program's entry: no window, no command line, one launch sequence, exit status 0.
#include "win32.h"
#include "windows_stufen.h"
#include "windows_system.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The downloaded file runs from the downloads folder, where a planted DLL must never be
    // picked up: every later load searches the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    try {
        quendrel::WindowsSystem system;
        quendrel::windowsMain(system);
    } catch (...) {
        // Only running out of memory can get here, and only outside the stages, which end
        // themselves when it happens inside them. The run ends as every run does: quietly, 0.
    }
    return 0;
}
