// The lookup the C++ unwinder makes for every frame an exception passes, for the release program.
//
// The unwinder linked into the program (libgcc's, taken statically) was built against a glibc
// that offers _dl_find_object (2.35) and calls nothing else to find a frame's unwind table. A
// program that imports that function does not even load on an older glibc, so the program brings
// its own, on dl_iterate_phdr, which every glibc has. It fills what the unwinder reads: the
// bounds of the object holding the address and its PT_GNU_EH_FRAME table.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <limits>

namespace {

struct Suche {
    std::uintptr_t adresse;
    dl_find_object* ergebnis;
};

int objektPruefen(dl_phdr_info* info, std::size_t, void* daten) {
    auto& suche = *static_cast<Suche*>(daten);
    std::uintptr_t anfang = std::numeric_limits<std::uintptr_t>::max(), ende = 0;
    bool enthalten = false;
    const ElfW(Phdr)* tabelle = nullptr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& kopf = info->dlpi_phdr[i];
        if (kopf.p_type == PT_GNU_EH_FRAME) tabelle = &kopf;
        if (kopf.p_type != PT_LOAD) continue;
        const std::uintptr_t von = info->dlpi_addr + kopf.p_vaddr;
        const std::uintptr_t bis = von + kopf.p_memsz;
        if (suche.adresse >= von && suche.adresse < bis) enthalten = true;
        if (von < anfang) anfang = von;
        if (bis > ende) ende = bis;
    }
    if (!enthalten) return 0;
    dl_find_object& e = *suche.ergebnis;
    e = {};
    e.dlfo_map_start = reinterpret_cast<void*>(anfang);
    e.dlfo_map_end = reinterpret_cast<void*>(ende);
    e.dlfo_eh_frame =
        tabelle ? reinterpret_cast<void*>(info->dlpi_addr + tabelle->p_vaddr) : nullptr;
    return 1;
}

}  // namespace

// The link map is left empty: the unwinder does not read it. Hidden, so that it serves the
// program's own unwinder alone and never stands in for the system's in a library.
extern "C" __attribute__((visibility("hidden"))) int _dl_find_object(
    void* adresse, dl_find_object* ergebnis) noexcept {
    Suche suche{reinterpret_cast<std::uintptr_t>(adresse), ergebnis};
    return dl_iterate_phdr(objektPruefen, &suche) == 1 ? 0 : -1;
}
