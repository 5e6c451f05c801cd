// The command line of quendrel-stamp, with its streams passed in so that tests can run it whole.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quendrel::stempel {

// Runs the tool on its arguments (without the program name). The stamped launcher goes to `aus`
// when OUT is "-"; refusals are one line on `fehler`. Returns the exit status.
int stempelAufruf(const std::vector<std::string>& argumente, std::ostream& aus,
                  std::ostream& fehler);

}  // namespace quendrel::stempel
