// Fuzzes the command-line quoting by a round trip: an argument list goes through
// befehlszeileBauen and back through the parser of the Microsoft C run-time (as the universal
// C run-time implements it); the child must get exactly the list it was given.
//
// Input: the program name, then each argument, separated by zero bytes (a command line cannot
// hold one). The program name loses its double quotes: Windows file names cannot hold one, and
// the run-time's rule for the program name has no way to write one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "befehlszeile.h"

namespace {

bool istTrennzeichen(char c) { return c == ' ' || c == '\t'; }

// The program name: double quotes switch quoting on and off and are dropped; outside quotes,
// a space or tab ends it. Backslashes mean nothing here.
std::string programmLesen(std::string_view& zeile) {
    std::string name;
    bool inAnf = false;
    std::size_t i = 0;
    for (; i < zeile.size(); ++i) {
        const char c = zeile[i];
        if (c == '"') {
            inAnf = !inAnf;
        } else if (!inAnf && istTrennzeichen(c)) {
            break;
        } else {
            name += c;
        }
    }
    zeile.remove_prefix(i);
    return name;
}

// The arguments: 2n backslashes before a quote give n and the quote toggles quoting, 2n+1 give
// n and a literal quote; other backslashes are literal; inside quotes "" is one literal quote.
std::vector<std::string> argumenteLesen(std::string_view zeile) {
    std::vector<std::string> argumente;
    std::size_t i = 0;
    while (true) {
        while (i < zeile.size() && istTrennzeichen(zeile[i])) ++i;
        if (i == zeile.size()) return argumente;
        std::string argument;
        bool inAnf = false;
        while (true) {
            std::size_t striche = 0;
            while (i < zeile.size() && zeile[i] == '\\') ++striche, ++i;
            bool kopieren = true;
            if (i < zeile.size() && zeile[i] == '"') {
                if (striche % 2 == 0) {
                    if (inAnf && i + 1 < zeile.size() && zeile[i + 1] == '"') {
                        ++i;  // "" inside quotes: the second one is kept
                    } else {
                        kopieren = false;
                        inAnf = !inAnf;
                    }
                }
                striche /= 2;
            }
            argument.append(striche, '\\');
            if (i == zeile.size() || (!inAnf && istTrennzeichen(zeile[i]))) break;
            if (kopieren) argument += zeile[i];
            ++i;
        }
        argumente.push_back(std::move(argument));
    }
}

std::vector<std::string> teilen(std::string_view eingabe) {
    std::vector<std::string> teile;
    while (true) {
        const auto null = eingabe.find('\0');
        teile.emplace_back(eingabe.substr(0, null));
        if (null == eingabe.npos) return teile;
        eingabe.remove_prefix(null + 1);
    }
}

void melden(const char* was, const std::string& zeile) {
    std::fprintf(stderr, "fuzz-befehlszeile: %s\nBefehlszeile: [%s]\n", was, zeile.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    auto teile = teilen(std::string_view(reinterpret_cast<const char*>(daten), groesse));
    std::string programm;
    for (char c : teile.front()) {
        if (c != '"') programm += c;
    }
    const std::vector<std::string> argumente(teile.begin() + 1, teile.end());

    const std::string zeile = quendrel::befehlszeileBauen(programm, argumente);
    std::string_view rest = zeile;
    if (programmLesen(rest) != programm) melden("der Programmname kommt anders an", zeile);
    if (argumenteLesen(rest) != argumente) melden("die Argumente kommen anders an", zeile);
    return 0;
}
