// quendrel-stamp: writes the tail block that tells a downloaded launcher which server it opens.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "aufruf.h"
#include "datei.h"

int main(int argc, char** argv) {
    quendrel::stempel::signaleEinrichten();
    try {
        const std::vector<std::string> argumente(argv + 1, argv + argc);
        return quendrel::stempel::stempelAufruf(argumente, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // The tool reads its files piece by piece; a limit below that is still a plain refusal.
        std::cerr << "quendrel-stamp: out of memory\n";
        return 2;
    }
}
