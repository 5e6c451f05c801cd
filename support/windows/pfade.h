// Paths as the programs around the launcher meet them: handed over from the Linux side by the
// build or a script, or asked of the system.
#pragma once

#include <optional>
#include <string>

namespace quendrel::stuetze {

// A Unix path from the build or a script in Windows spelling: under Wine the Z: drive is the Unix
// root. Windows paths pass unchanged; trailing separators go, except after a drive ("C:\").
std::string windowsPfad(std::string pfad);

// The Unix path Wine gives a Windows path, for handing it to the Linux side; nothing outside Wine
// or when the path has none.
std::optional<std::string> unixPfad(const std::string& pfad);

// The temporary folder and the system folder, without a trailing separator.
std::string tempOrdner();
std::string systemOrdner();

bool gibtEs(const std::string& pfad);

}  // namespace quendrel::stuetze
