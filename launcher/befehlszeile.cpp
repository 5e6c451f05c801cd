// Child-program starts, the portable half.
#include "befehlszeile.h"

namespace quendrel {

// Placeholder implementations, replaced by the real ones.
std::string argumentQuoten(std::string_view a) {
    return a.empty() ? "\"\"" : (a.find(' ') != a.npos ? "\"" + std::string(a) + "\"" : std::string(a));
}
std::string befehlszeileBauen(std::string_view programm, const std::vector<std::string>& argumente) {
    std::string r = argumentQuoten(programm);
    for (const auto& a : argumente) r += " " + argumentQuoten(a);
    return r;
}
std::vector<std::string> ausfuehrbareEndungen(std::string_view) { return {".com", ".exe", ".bat", ".cmd"}; }
Ergebnis<std::string> programmFinden(System&, const std::string& programm) { return programm; }

}  // namespace quendrel
