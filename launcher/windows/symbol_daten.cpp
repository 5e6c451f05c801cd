// The icon file, placed in the program's read-only data at build time.
#include "symbol_daten.h"

#include <cstddef>

// The assembler copies the file's bytes verbatim; nothing converts or compresses them.
#if defined(_WIN32)
#define QUENDREL_RODATA ".section .rdata,\"dr\"\n"
#else
#define QUENDREL_RODATA ".section .rodata\n"
#endif

// clang-format off
asm(QUENDREL_RODATA
    ".balign 16\n"
    ".globl quendrel_symbol_anfang\n"
    ".globl quendrel_symbol_groesse\n"
    "quendrel_symbol_anfang:\n"
    ".incbin \"" QUENDREL_SYMBOL_DATEI "\"\n"
    "quendrel_symbol_ende:\n"
    ".balign 16\n"
    "quendrel_symbol_groesse:\n"
    ".quad quendrel_symbol_ende - quendrel_symbol_anfang\n"
    ".text\n");
// clang-format on

extern "C" const char quendrel_symbol_anfang[];
extern "C" const unsigned long long quendrel_symbol_groesse;

namespace quendrel {

std::string_view eingebautesSymbol() {
    return {quendrel_symbol_anfang, static_cast<std::size_t>(quendrel_symbol_groesse)};
}

}  // namespace quendrel
