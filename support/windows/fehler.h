// Failures of the programs around the launcher: they have no user to tell, so a failed call ends
// the run with the system's words for it.
#pragma once

#include <string>
#include <string_view>

namespace quendrel::stuetze {

// Throws std::runtime_error "<was>: <the system's text for GetLastError()>".
[[noreturn]] void scheitern(std::string_view was);

// UTF-16 for a call. A zero character in the text is the caller's mistake and throws.
std::wstring w(std::string_view utf8);

}  // namespace quendrel::stuetze
