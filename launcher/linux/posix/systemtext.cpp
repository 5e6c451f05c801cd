// The system's own words for an error number.
#include "systemtext.h"

#include <cstring>

#include "texte.h"

namespace quendrel::posix {

std::string grund(int fehler) {
    char puffer[256];
    // The GNU form: it returns the text, which need not be in the buffer.
    const char* text = strerror_r(fehler, puffer, sizeof puffer);
    std::string nummer = std::string("(") + kFehlerNummer + " " + std::to_string(fehler) + ")";
    return text && *text ? std::string(text) + " " + nummer : nummer;
}

Fehler systemFehler(std::string_view was, int fehler) {
    return Fehler{genannt(was, grund(fehler))};
}

}  // namespace quendrel::posix
