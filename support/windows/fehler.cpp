#include "fehler.h"

#include <stdexcept>

#include "systemtext.h"

namespace quendrel::stuetze {

void scheitern(std::string_view was) {
    throw std::runtime_error(win::systemFehler(was, GetLastError()).text);
}

std::wstring w(std::string_view utf8) {
    auto breit = win::breit(utf8);
    if (!breit) {
        const std::string vorne(utf8.substr(0, utf8.find('\0')));
        throw std::runtime_error("Nullzeichen in \"" + vorne + "…\"");
    }
    return *breit;
}

}  // namespace quendrel::stuetze
