// quendrel-stamp: writes the tail block that tells a downloaded launcher which server it opens.
#include <iostream>
#include <string>
#include <vector>

#include "aufruf.h"

int main(int argc, char** argv) {
    const std::vector<std::string> argumente(argv + 1, argv + argc);
    return quendrel::stempel::stempelAufruf(argumente, std::cout, std::cerr);
}
