// Child-program starts, the portable half: command-line quoting by the Microsoft C run-time
// convention, executable extensions and the program lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ergebnis.h"
#include "system.h"

namespace quendrel {

// One argument, quoted so that the C run-time's parser gives it back unchanged.
std::string argumentQuoten(std::string_view argument);
// The program name as the C run-time reads argv[0]: enclosed in quotes when it holds white space.
std::string programmQuoten(std::string_view programm);
// The program name followed by the arguments, each quoted, separated by single spaces.
std::string befehlszeileBauen(std::string_view programm, const std::vector<std::string>& argumente);

// From PATHEXT: lower-cased, split at ';', empty items dropped, dot added; a default when empty.
std::vector<std::string> ausfuehrbareEndungen(std::string_view pathext);

// The file to create the process from, or an error that names the program and the reason.
Ergebnis<std::string> programmFinden(System& system, const std::string& programm);

}  // namespace quendrel
