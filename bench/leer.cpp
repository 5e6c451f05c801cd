// The yardstick: a GUI program that does nothing, built and linked like the launcher. Copies of it
// also stand in for rundll32 and for the browser, which the benchmark wants to end at once.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
