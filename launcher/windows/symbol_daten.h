// The icon file built into the program (symbol_daten.cpp places its bytes at build time).
#pragma once

#include <string_view>

namespace quendrel {

// The bytes of launcher/icon.ico, as they were at build time.
std::string_view eingebautesSymbol();

}  // namespace quendrel
