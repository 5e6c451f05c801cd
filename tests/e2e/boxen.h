// The box watcher: while a case runs, it answers every message box of the program and of
// everything the program started, and records what the user would have seen.
#pragma once

#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace quendrel::e2e {

// Looks for boxes from its own thread, from construction to destruction; each box it finds is
// recorded as one line of the record file, then closed with OK. One last look follows the end.
class BoxWaechter {
public:
    // The boxes of `hauptProzess`, and of every process in `job` (which may be null).
    BoxWaechter(HANDLE job, DWORD hauptProzess, std::string aufzeichnung);
    ~BoxWaechter();
    BoxWaechter(const BoxWaechter&) = delete;
    BoxWaechter& operator=(const BoxWaechter&) = delete;

private:
    bool gehoertDazu(DWORD prozess) const;
    void runde();
    void laufen();

    HANDLE job_;
    DWORD haupt_;
    std::string aufzeichnung_;
    std::set<HWND> erledigt_;
    std::atomic<bool> halt_{false};
    std::thread faden_;
};

}  // namespace quendrel::e2e
