// The launcher image's headers and the check that it is complete.
#include "bild.h"

#include <algorithm>

#include "elf.h"
#include "stempel.h"

namespace quendrel::stempel {

namespace {

constexpr std::uint64_t kDosKopf = 0x40;      // the DOS header, which ends in e_lfanew
constexpr std::uint64_t kCoffKopf = 24;       // "PE\0\0" and the COFF file header
constexpr std::uint64_t kAbschnittKopf = 40;  // one entry of the section table
constexpr std::uint32_t kSicherheit = 4;      // IMAGE_DIRECTORY_ENTRY_SECURITY

Fehler unvollstaendig(const Quelle& bild, const std::string& teil, std::uint64_t anfang,
                      std::uint64_t ende) {
    return unvollstaendigesBild(bild, "Windows", teil, anfang, ende);
}

// The bytes of one header part, or why the file does not hold them.
Ergebnis<Bytes> teilLesen(const Quelle& bild, const std::string& teil, std::uint64_t stelle,
                          std::uint64_t laenge) {
    if (stelle + laenge > bild.groesse())
        return unvollstaendig(bild, teil, stelle, stelle + laenge);
    return bild.lesen(stelle, laenge);
}

// The security directory's place in the optional header, when it has one: a PE32 or PE32+
// header with at least five data directories.
std::uint64_t verzeichnisStelle(std::string_view optional) {
    if (optional.size() < 2) return 0;
    std::size_t verzeichnisse;  // the data directories' offset in the optional header
    switch (leLesen(optional, 0, 2)) {
        case 0x10B: verzeichnisse = 96; break;   // PE32
        case 0x20B: verzeichnisse = 112; break;  // PE32+
        default: return 0;
    }
    const std::size_t eintrag = verzeichnisse + 8 * kSicherheit;
    if (optional.size() < eintrag + 8 || leLesen(optional, verzeichnisse - 4, 4) <= kSicherheit)
        return 0;
    return eintrag;
}

std::vector<Abschnitt> abschnitteLesen(std::string_view tabelle) {
    std::vector<Abschnitt> abschnitte;
    for (std::size_t k = 0; k + kAbschnittKopf <= tabelle.size(); k += kAbschnittKopf) {
        const auto name = tabelle.substr(k, 8);
        abschnitte.push_back(Abschnitt{std::string(name.substr(0, name.find('\0'))),
                                       leLesen(tabelle, k + 20, 4), leLesen(tabelle, k + 16, 4)});
    }
    return abschnitte;
}

}  // namespace

Fehler unvollstaendigesBild(const Quelle& bild, std::string_view system, const std::string& teil,
                            std::uint64_t anfang, std::uint64_t ende) {
    return Fehler{"an incomplete " + std::string(system) +
                  " program image: the file ends at byte " + zahl(bild.groesse()) + ", within " +
                  teil + " (bytes " + zahl(anfang) + " to " + zahl(ende) + ")"};
}

Ergebnis<Bytes> bisZumEnde(const Quelle& quelle, std::uint64_t stelle, std::uint64_t laenge) {
    if (stelle >= quelle.groesse()) return Bytes();
    return quelle.lesen(stelle, std::min(laenge, quelle.groesse() - stelle));
}

Ergebnis<Bildkopf> bildkopfLesen(const Quelle& bild) {
    auto dos = bisZumEnde(bild, 0, kDosKopf);
    if (!dos) return dos.fehlerWert();
    if (!dos->starts_with("MZ")) return Fehler{"not a Windows program image (no MZ header)"};
    if (dos->size() < kDosKopf) return unvollstaendig(bild, "the DOS header", 0, kDosKopf);

    const std::uint64_t pe = leLesen(*dos, 0x3C, 4);
    auto coff = bisZumEnde(bild, pe, kCoffKopf);
    if (!coff) return coff.fehlerWert();
    const std::string_view signatur("PE\0\0", 4);
    if (!coff->starts_with(signatur)) {
        // The file ends within the signature: what it holds of it is the signature's beginning.
        if (!coff->empty() && coff->size() < signatur.size() && signatur.starts_with(*coff)) {
            return unvollstaendig(bild, "the PE signature", pe, pe + signatur.size());
        }
        return Fehler{"not a Windows program image (no PE signature at offset " + zahl(pe) + ")"};
    }
    if (coff->size() < kCoffKopf)
        return unvollstaendig(bild, "the COFF header", pe, pe + kCoffKopf);

    const std::uint64_t optional = pe + kCoffKopf;
    const std::uint64_t optionalGroesse = leLesen(*coff, 20, 2);
    const std::uint64_t tabellenGroesse = kAbschnittKopf * leLesen(*coff, 6, 2);
    auto kopf = teilLesen(bild, "the optional header and the section table", optional,
                          optionalGroesse + tabellenGroesse);
    if (!kopf) return kopf.fehlerWert();

    Bildkopf gelesen;
    gelesen.kopfEnde = optional + kopf->size();
    gelesen.abschnitte = abschnitteLesen(std::string_view(*kopf).substr(optionalGroesse));
    if (const auto eintrag =
            verzeichnisStelle(std::string_view(*kopf).substr(0, optionalGroesse))) {
        gelesen.pruefsumme = optional + 64;
        gelesen.verzeichnis = optional + eintrag;
        gelesen.tabelle = leLesen(*kopf, eintrag, 4);
        gelesen.tabellenGroesse = leLesen(*kopf, eintrag + 4, 4);
    }
    return gelesen;
}

Ergebnis<Bildkopf> programmbildPruefen(const Quelle& bild) {
    auto kopf = bildkopfLesen(bild);
    if (!kopf) return kopf;
    std::uint64_t& bildEnde = kopf.wert().bildEnde;
    bildEnde = kopf->kopfEnde;
    for (std::size_t k = 0; k < kopf->abschnitte.size(); ++k) {
        const auto& abschnitt = kopf->abschnitte[k];
        const std::uint64_t ende = abschnitt.stelle + abschnitt.groesse;
        if (abschnitt.groesse > 0 && ende > bild.groesse()) {
            return unvollstaendig(
                // The name is the file's bytes: shown escaped, as on a terminal it must be.
                bild, "the raw data of section " + zahl(k + 1) + " " + lesbarerText(abschnitt.name),
                abschnitt.stelle, ende);
        }
        if (abschnitt.groesse > 0) bildEnde = std::max(bildEnde, ende);
    }
    // Both zero: no table; one of them zero: a damaged table, which the signature's reader names.
    const std::uint64_t tabellenEnde = std::uint64_t{kopf->tabelle} + kopf->tabellenGroesse;
    if (kopf->tabelle != 0 && kopf->tabellenGroesse != 0 && tabellenEnde > bild.groesse()) {
        return unvollstaendig(bild, "the certificate table", kopf->tabelle, tabellenEnde);
    }
    if (kopf->tabelle != 0 && kopf->tabellenGroesse != 0)
        bildEnde = std::max(bildEnde, tabellenEnde);
    return kopf;
}

Ergebnis<Bildkopf> launcherbildPruefen(const Quelle& bild) {
    auto anfang = bisZumEnde(bild, 0, kElfMagie.size());
    if (!anfang) return anfang.fehlerWert();
    if (*anfang == kElfMagie) return elfbildPruefen(bild);
    if (!anfang->starts_with("MZ")) {
        return Fehler{"neither a Windows nor a Linux program image (no MZ header, no ELF magic)"};
    }
    return programmbildPruefen(bild);
}

}  // namespace quendrel::stempel
