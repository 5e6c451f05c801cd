// The Linux launcher image's headers and the check that it is complete.
#include "elf.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "plan.h"

namespace quendrel::stempel {

namespace {

constexpr std::uint64_t kElfKopf = 64;        // Elf64_Ehdr
constexpr std::uint64_t kProgrammKopf = 56;   // Elf64_Phdr
constexpr std::uint64_t kAbschnittKopf = 64;  // Elf64_Shdr
constexpr unsigned kKlasse64 = 2;             // ELFCLASS64
constexpr unsigned kKleinesEnde = 1;          // ELFDATA2LSB
constexpr unsigned kVersion = 1;              // EV_CURRENT
constexpr std::uint32_t kAusfuehrbar = 2;     // ET_EXEC
constexpr std::uint32_t kGeteilt = 3;         // ET_DYN: position-independent programs too
constexpr std::uint32_t kX86_64 = 62;         // EM_X86_64
constexpr std::uint32_t kPnXnum = 0xFFFF;     // the count is kept in section 0
constexpr std::uint32_t kPtNull = 0;          // an unused entry
constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint32_t kShtNull = 0;    // an unused entry; section 0 is one
constexpr std::uint32_t kShtNobits = 8;  // occupies no bytes in the file (.bss)

std::uint64_t le64(std::string_view bytes, std::size_t stelle) {
    return leLesen(bytes, stelle, 4) | std::uint64_t{leLesen(bytes, stelle + 4, 4)} << 32;
}

Fehler fremd(const std::string& warum) {
    return Fehler{"not a Linux program image for x86-64 (" + warum + ")"};
}

Fehler beschaedigt(const std::string& warum) {
    return Fehler{"a damaged Linux program image: " + warum};
}

Fehler unvollstaendig(const Quelle& bild, const std::string& teil, std::uint64_t anfang,
                      std::uint64_t ende) {
    return unvollstaendigesBild(bild, "Linux", teil, anfang, ende);
}

// Whether the `laenge` bytes at `stelle` lie within the file. An empty range holds none of its
// bytes, wherever it is said to start.
Ergebnis<void> imBild(const Quelle& bild, const std::string& teil, std::uint64_t stelle,
                      std::uint64_t laenge) {
    if (laenge == 0) return {};
    if (laenge > std::numeric_limits<std::uint64_t>::max() - stelle) {
        return beschaedigt(teil + " at offset " + zahl(stelle) + " with " + zahl(laenge) +
                           " bytes ends beyond 2^64");
    }
    if (stelle + laenge > bild.groesse())
        return unvollstaendig(bild, teil, stelle, stelle + laenge);
    return {};
}

// Hands each of the `anzahl` entries of `breite` bytes at `stelle`, which lie within the file, to
// `pruefen` with its number, read piece by piece: a table may be as large as the file.
Ergebnis<void> eintraegeDurchgehen(
    const Quelle& bild, std::uint64_t stelle, std::uint64_t anzahl, std::uint64_t breite,
    const std::function<Ergebnis<void>(std::uint64_t, std::string_view)>& pruefen) {
    const std::uint64_t jeStueck = std::max<std::uint64_t>(1, kStueckGroesse / breite);
    for (std::uint64_t erster = 0; erster < anzahl; erster += jeStueck) {
        const std::uint64_t n = std::min(jeStueck, anzahl - erster);
        auto teil = bild.lesen(stelle + erster * breite, n * breite);
        if (!teil) return teil.fehlerWert();
        for (std::uint64_t k = 0; k < n; ++k) {
            auto ok = pruefen(erster + k, std::string_view(*teil).substr(k * breite, breite));
            if (!ok) return ok;
        }
    }
    return {};
}

// e_ident, e_type and e_machine name a 64-bit little-endian x86-64 program.
Ergebnis<void> artPruefen(std::string_view kopf) {
    const auto klasse = static_cast<unsigned char>(kopf[4]);
    const auto ordnung = static_cast<unsigned char>(kopf[5]);
    const auto version = static_cast<unsigned char>(kopf[6]);
    if (klasse != kKlasse64)
        return fremd("ELF class " + zahl(klasse) + (klasse == 1 ? ": a 32-bit program" : ""));
    if (ordnung != kKleinesEnde)
        return fremd(ordnung == 2 ? "big-endian" : "ELF byte order " + zahl(ordnung));
    if (version != kVersion) return fremd("ELF version " + zahl(version));
    const auto typ = leLesen(kopf, 16, 2);
    if (typ != kAusfuehrbar && typ != kGeteilt)
        return fremd("ELF type " + zahl(typ) + ", neither an executable nor a shared object");
    const auto maschine = leLesen(kopf, 18, 2);
    if (maschine != kX86_64) return fremd("machine " + zahl(maschine) + ", not x86-64");
    return {};
}

// The ELF header, the first 64 bytes of its e_ehsize.
Ergebnis<Bytes> elfKopfLesen(const Quelle& bild) {
    auto kopf = bisZumEnde(bild, 0, kElfKopf);
    if (!kopf) return kopf;
    if (!kopf->starts_with(kElfMagie)) return Fehler{"not a Linux program image (no ELF magic)"};
    if (kopf->size() < kElfKopf) return unvollstaendig(bild, "the ELF header", 0, kElfKopf);
    if (auto art = artPruefen(*kopf); !art) return art.fehlerWert();
    const auto kopfGroesse = leLesen(*kopf, 52, 2);
    if (kopfGroesse < kElfKopf) {
        return beschaedigt("e_ehsize is " + zahl(kopfGroesse) + ", less than the " +
                           zahl(kElfKopf) + " bytes of an ELF64 header");
    }
    if (auto ganz = imBild(bild, "the ELF header", 0, kopfGroesse); !ganz) return ganz.fehlerWert();
    return kopf;
}

// The end of a part of `laenge` bytes at `stelle` that imBild found within the file, taken into
// `ende`.
void bisHier(std::uint64_t& ende, std::uint64_t stelle, std::uint64_t laenge) {
    if (laenge > 0) ende = std::max(ende, stelle + laenge);
}

// The program header table and the file bytes of every segment in use; their end into `ende`.
Ergebnis<void> segmentePruefen(const Quelle& bild, std::string_view kopf, std::uint64_t& ende) {
    const std::uint64_t anzahl = leLesen(kopf, 56, 2);
    if (anzahl == 0) return fremd("no program headers: nothing to run");
    if (anzahl == kPnXnum) {
        return fremd("e_phnum is PN_XNUM: more than 65534 program headers, which no launcher has");
    }
    const auto breite = leLesen(kopf, 54, 2);
    if (breite != kProgrammKopf) {
        return beschaedigt("e_phentsize is " + zahl(breite) + ", not the " + zahl(kProgrammKopf) +
                           " bytes of an ELF64 program header");
    }
    const std::uint64_t tabelle = le64(kopf, 32);
    if (auto ok = imBild(bild, "the program header table", tabelle, anzahl * kProgrammKopf); !ok)
        return ok;
    bisHier(ende, tabelle, anzahl * kProgrammKopf);
    return eintraegeDurchgehen(
        bild, tabelle, anzahl, kProgrammKopf,
        [&](std::uint64_t nummer, std::string_view eintrag) -> Ergebnis<void> {
            const auto typ = leLesen(eintrag, 0, 4);
            if (typ == kPtNull) return {};
            const std::string name = "segment " + zahl(nummer);
            const std::uint64_t dateiGroesse = le64(eintrag, 32);
            const std::uint64_t speicherGroesse = le64(eintrag, 40);
            if (typ == kPtLoad && dateiGroesse > speicherGroesse) {
                return beschaedigt(name + " (PT_LOAD) has " + zahl(dateiGroesse) +
                                   " bytes in the file but only " + zahl(speicherGroesse) +
                                   " in memory");
            }
            if (auto ok = imBild(bild, name, le64(eintrag, 8), dateiGroesse); !ok) return ok;
            bisHier(ende, le64(eintrag, 8), dateiGroesse);
            return {};
        });
}

// The number of sections in the table at `tabelle`: e_shnum, or, when that is 0, the sh_size of
// section 0, where a table of more than 65279 sections keeps it.
Ergebnis<std::uint64_t> abschnittAnzahl(const Quelle& bild, std::string_view kopf,
                                        std::uint64_t tabelle) {
    const std::uint64_t anzahl = leLesen(kopf, 60, 2);
    if (anzahl != 0) return anzahl;
    if (auto ok = imBild(bild, "section header 0", tabelle, kAbschnittKopf); !ok)
        return ok.fehlerWert();
    auto erster = bild.lesen(tabelle, kAbschnittKopf);
    if (!erster) return erster.fehlerWert();
    return le64(*erster, 32);
}

// The section header table, when there is one (strip keeps it), and the file bytes of every
// section that has some; their end into `ende`.
Ergebnis<void> abschnittePruefen(const Quelle& bild, std::string_view kopf, std::uint64_t& ende) {
    const std::uint64_t tabelle = le64(kopf, 40);
    if (tabelle == 0) return {};
    const auto breite = leLesen(kopf, 58, 2);
    if (breite != kAbschnittKopf) {
        return beschaedigt("e_shentsize is " + zahl(breite) + ", not the " + zahl(kAbschnittKopf) +
                           " bytes of an ELF64 section header");
    }
    const auto anzahl = abschnittAnzahl(bild, kopf, tabelle);
    if (!anzahl) return anzahl.fehlerWert();
    if (*anzahl > std::numeric_limits<std::uint64_t>::max() / kAbschnittKopf) {
        return beschaedigt("the section header table of " + zahl(*anzahl) +
                           " entries ends beyond 2^64");
    }
    if (auto ok = imBild(bild, "the section header table", tabelle, *anzahl * kAbschnittKopf); !ok)
        return ok;
    bisHier(ende, tabelle, *anzahl * kAbschnittKopf);
    return eintraegeDurchgehen(
        bild, tabelle, *anzahl, kAbschnittKopf,
        [&](std::uint64_t nummer, std::string_view eintrag) -> Ergebnis<void> {
            const auto typ = leLesen(eintrag, 4, 4);
            if (typ == kShtNull || typ == kShtNobits) return {};
            const std::uint64_t stelle = le64(eintrag, 24);
            const std::uint64_t laenge = le64(eintrag, 32);
            if (auto ok = imBild(bild, "section " + zahl(nummer), stelle, laenge); !ok) return ok;
            bisHier(ende, stelle, laenge);
            return {};
        });
}

}  // namespace

Ergebnis<Bildkopf> elfbildPruefen(const Quelle& bild) {
    const auto kopf = elfKopfLesen(bild);
    if (!kopf) return kopf.fehlerWert();
    Bildkopf gelesen;
    gelesen.art = Bildart::elf;
    gelesen.bildEnde = leLesen(*kopf, 52, 2);  // e_ehsize, which the file holds
    if (auto ok = segmentePruefen(bild, *kopf, gelesen.bildEnde); !ok) return ok.fehlerWert();
    if (auto ok = abschnittePruefen(bild, *kopf, gelesen.bildEnde); !ok) return ok.fehlerWert();
    return gelesen;
}

}  // namespace quendrel::stempel
