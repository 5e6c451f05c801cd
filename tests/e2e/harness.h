// End-to-end harness: runs the real Quendrel.exe in a folder of its own, with stand-ins for the
// outside programs on PATH and an environment of the test's own, and records in one ordered log
// every stand-in start and every message box the launcher shows (each box is closed with OK).
// It comes in three parts: the case's files (fall.h), the run of one case (lauf.h) and the
// box watcher (boxen.h); the tests include this header alone.
//
// Typical use:
//   Fall fall;                                      // fresh folder, stand-ins rundll32/reg
//   fall.launcherAblegen(kDownload, endBlock(R"({"url":"https://a.example"})"));
//   Lauf lauf = fall.launcherStarten();
//   EXPECT_EQ(lauf.starts("rundll32.exe").size(), 1u);
//
// Texts are UTF-8; paths are Windows paths. Relative paths are taken inside the case's folder.
// The tests' own Win32 calls take their UTF-16 from stuetze::w.
#pragma once

#include "fall.h"
#include "fehler.h"
#include "lauf.h"
