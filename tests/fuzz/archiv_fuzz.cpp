// Fuzzes the stamping tool's reading of quendrel.tar.gz for --show: any bytes as the file.
//
// Input: the file. The seeds are small archives of one member in stored blocks, made by Python's
// tarfile and gzip (ustar and GNU headers, a gzip header with a name), and ones --show refuses
// (compressed, two members, another mode). Whatever the bytes, the reader answers with a member
// or one line of printable text; a member reads the same whole and in two pieces, and the tool's
// own archive of it reads back as the same member.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archiv.h"
#include "bild.h"
#include "plan.h"

namespace {

using namespace quendrel;
using namespace quendrel::stempel;

void pruefe(bool bedingung, const char* was) {
    if (!bedingung) {
        std::fprintf(stderr, "fuzz-archiv: %s\n", was);
        std::abort();
    }
}

// One line without control characters: what --show prints for a refused archive.
bool eineDruckbareZeile(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return !text.empty();
}

Bytes ganz(const Quelle& quelle) {
    auto bytes = quelle.lesen(0, quelle.groesse());
    pruefe(bytes.ok(), "a member in memory could not be read");
    return *bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view datei(reinterpret_cast<const char*>(daten), groesse);
    const TextQuelle quelle(datei);
    const auto befund = archivLesen(quelle);
    pruefe(befund.ok(), "reading bytes in memory failed");
    if (!befund->mitglied) {
        const bool gzip = datei.starts_with("\x1F\x8B");
        pruefe(gzip ? eineDruckbareZeile(befund->warum) : befund->warum.empty(),
               "a refusal is not one printable line, or a file without gzip's magic got one");
        return 0;
    }
    const ArchivMitglied& mitglied = *befund->mitglied;
    const Bytes inhalt = ganz(mitglied);
    pruefe(inhalt.size() == mitglied.groesse(), "the member is not as long as it says");
    const std::size_t schnitt = inhalt.empty() ? 0 : daten[groesse - 1] % (inhalt.size() + 1);
    const auto vorne = mitglied.lesen(0, schnitt);
    const auto hinten = mitglied.lesen(schnitt, inhalt.size() - schnitt);
    pruefe(vorne.ok() && hinten.ok() && *vorne + *hinten == inhalt,
           "the member read in two pieces differs from the whole");

    Plan plan;
    plan.bereich(0, mitglied.groesse());
    Bytes neu;
    const auto geschrieben = archivDurchlaufen(plan, mitglied, [&](std::string_view teil) {
        neu.append(teil);
        return Ergebnis<void>();
    });
    pruefe(geschrieben.ok(), "the tool could not write an archive of the member");
    const TextQuelle neuQuelle(neu);
    const auto wieder = archivLesen(neuQuelle);
    pruefe(wieder.ok() && wieder->mitglied && ganz(*wieder->mitglied) == inhalt,
           "the tool's archive of the member does not read back as the same member");
    return 0;
}
