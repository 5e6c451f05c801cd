// Desktop entries.
#include "desktop_eintrag.h"

namespace quendrel::desktop {
namespace {

// The characters the specification reserves in Exec: an argument holding one must be quoted.
bool istReserviert(char c) {
    constexpr std::string_view reserviert = " \t\n\"'\\><~|&;$*?#()`";
    return reserviert.find(c) != std::string_view::npos;
}

// Inside double quotes '"', '`', '$' and '\' take a backslash.
std::string quoten(std::string_view argument) {
    bool noetig = argument.empty();
    for (char c : argument) noetig = noetig || istReserviert(c);
    if (!noetig) return std::string(argument);
    std::string r = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

// A '%' would start a field code.
std::string prozentVerdoppeln(std::string_view s) {
    std::string r;
    for (char c : s) {
        r += c;
        if (c == '%') r += '%';
    }
    return r;
}

// The general escapes of a string value, which a reader undoes before it splits Exec.
std::string alsZeichenkette(std::string_view s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

}  // namespace

std::string execArgument(std::string_view argument) {
    return alsZeichenkette(prozentVerdoppeln(quoten(argument)));
}

}  // namespace quendrel::desktop
