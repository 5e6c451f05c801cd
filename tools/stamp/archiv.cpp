// The Linux download as quendrel.tar.gz: writing it, and reading it back for --show.
#include "archiv.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bytes.h"
#include "datei.h"
#include "stempel.h"

namespace quendrel::stempel {

namespace {

constexpr std::uint64_t kTarBlock = 512;
// A stored block's data: LEN is 16 bits.
constexpr std::size_t kBlockHoechstens = 65535;
// gzip's magic bytes, deflate, no flags, MTIME 0, XFL 0, OS 3 (Unix).
constexpr std::string_view kGzipKopf("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
// The ustar magic and version of POSIX, and GNU tar's older spelling of both.
constexpr std::string_view kUstar(
    "ustar\0"
    "00",
    8);
constexpr std::string_view kGnuUstar("ustar  \0", 8);

constexpr std::array<std::uint32_t, 256> crcTabelle() {
    std::array<std::uint32_t, 256> tabelle{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        tabelle[n] = c;
    }
    return tabelle;
}
constexpr auto kCrcTabelle = crcTabelle();

std::uint64_t aufBlock(std::uint64_t n) { return (n + kTarBlock - 1) / kTarBlock * kTarBlock; }

// The tar stream's length for a member of `groesse` bytes: header, data to the block, the two end
// blocks, then zeros to the end of the record.
std::uint64_t tarLaenge(std::uint64_t groesse) {
    const std::uint64_t bloecke = kTarBlock + aufBlock(groesse) + 2 * kTarBlock;
    return (bloecke + kTarSatz - 1) / kTarSatz * kTarSatz;
}

// `wert` as `breite` - 1 octal digits and a zero byte, at `stelle`.
void oktalSetzen(Bytes& kopf, std::size_t stelle, std::size_t breite, std::uint64_t wert) {
    for (std::size_t k = breite - 1; k-- > 0; wert >>= 3)
        kopf[stelle + k] = static_cast<char>('0' + (wert & 7));
    kopf[stelle + breite - 1] = '\0';
}

// The sum of the header's bytes, with its checksum field counted as spaces.
std::uint64_t kopfSumme(std::string_view kopf) {
    std::uint64_t summe = 0;
    for (std::size_t k = 0; k < kTarBlock; ++k) {
        const bool feld = k >= 148 && k < 156;
        summe += feld ? ' ' : static_cast<unsigned char>(kopf[k]);
    }
    return summe;
}

// The tar stream in stored deflate blocks: data gathered up to a full block, each block sent
// once more data follows it, the last one marked final by ende().
class GespeicherteBloecke {
public:
    explicit GespeicherteBloecke(const Senke& senke) : senke_(senke) {
        puffer_.reserve(kBlockHoechstens);
    }

    Ergebnis<void> hinzu(std::string_view bytes) {
        crc_.hinzu(bytes);
        laenge_ += bytes.size();
        while (!bytes.empty()) {
            if (puffer_.size() == kBlockHoechstens) {
                if (auto gesendet = blockSenden(false); !gesendet) return gesendet;
            }
            const std::size_t teil = std::min(bytes.size(), kBlockHoechstens - puffer_.size());
            puffer_.append(bytes.substr(0, teil));
            bytes.remove_prefix(teil);
        }
        return {};
    }

    Ergebnis<void> nullen(std::uint64_t anzahl) {
        static const Bytes kNullen(kTarBlock, '\0');
        for (; anzahl > 0; anzahl -= std::min<std::uint64_t>(anzahl, kTarBlock)) {
            const auto teil = std::string_view(kNullen).substr(0, std::min(anzahl, kTarBlock));
            if (auto ok = hinzu(teil); !ok) return ok;
        }
        return {};
    }

    // The final block, then the gzip trailer: CRC-32 and length modulo 2^32.
    Ergebnis<void> ende() {
        if (auto gesendet = blockSenden(true); !gesendet) return gesendet;
        return senke_(leBytes(crc_.wert()) + leBytes(static_cast<std::uint32_t>(laenge_)));
    }

private:
    // BFINAL and BTYPE 00 in the first byte, the rest of it padding; LEN and its complement.
    Ergebnis<void> blockSenden(bool letzter) {
        const auto laenge = static_cast<std::uint32_t>(puffer_.size());
        const Bytes kopf =
            Bytes(1, letzter ? '\x01' : '\x00') + leBytes(laenge, 2) + leBytes(~laenge & 0xFFFF, 2);
        if (auto gesendet = senke_(kopf); !gesendet) return gesendet;
        if (auto gesendet = senke_(puffer_); !gesendet) return gesendet;
        puffer_.clear();
        return {};
    }

    const Senke& senke_;
    Bytes puffer_;
    Crc32 crc_;
    std::uint64_t laenge_ = 0;
};

// Reads of the archive being checked: a read beyond its end is a refusal that says where it
// ended, one that fails is marked as a read error, which is no refusal of the archive.
class ArchivLeser {
public:
    explicit ArchivLeser(const Quelle& datei) : datei_(datei) {}

    Ergebnis<Bytes> lesen(std::uint64_t stelle, std::uint64_t laenge, std::string_view teil) {
        if (stelle > datei_.groesse() || laenge > datei_.groesse() - stelle) {
            return Fehler{"the file ends at byte " + zahl(datei_.groesse()) + ", within " +
                          std::string(teil) + ", as a download cut short does"};
        }
        auto bytes = datei_.lesen(stelle, laenge);
        if (!bytes) lesefehler = true;
        return bytes;
    }

    // Past the zero byte that ends a text field of the gzip header (FNAME, FCOMMENT).
    Ergebnis<std::uint64_t> hinterNull(std::uint64_t stelle, std::string_view teil) {
        for (;;) {
            const auto laenge = std::min<std::uint64_t>(
                kStueckGroesse, datei_.groesse() - std::min(stelle, datei_.groesse()));
            auto stueck = lesen(stelle, std::max<std::uint64_t>(laenge, 1), teil);
            if (!stueck) return stueck.fehlerWert();
            if (const auto null = stueck->find('\0'); null != Bytes::npos) return stelle + null + 1;
            stelle += stueck->size();
        }
    }

    bool lesefehler = false;

private:
    const Quelle& datei_;
};

constexpr std::uint8_t kFhcrc = 2, kFextra = 4, kFname = 8, kFcomment = 16;

// Where the deflate stream begins, behind the gzip header and the fields its flags announce.
Ergebnis<std::uint64_t> gzipKopfLesen(ArchivLeser& leser) {
    auto kopf = leser.lesen(0, kGzipKopf.size(), "the gzip header");
    if (!kopf) return kopf.fehlerWert();
    if ((*kopf)[2] != '\x08') return Fehler{"its gzip compression method is not deflate"};
    const auto flaggen = static_cast<std::uint8_t>((*kopf)[3]);
    if (flaggen & 0xE0) return Fehler{"its gzip header has reserved flags set"};
    std::uint64_t stelle = kGzipKopf.size();
    if (flaggen & kFextra) {
        auto laenge = leser.lesen(stelle, 2, "the gzip header's extra field");
        if (!laenge) return laenge.fehlerWert();
        stelle += 2 + leLesen(*laenge, 0, 2);
    }
    for (const auto& [flagge, teil] : {std::pair{kFname, "the gzip header's file name"},
                                       std::pair{kFcomment, "the gzip header's comment"}}) {
        if (!(flaggen & flagge)) continue;
        auto hinter = leser.hinterNull(stelle, teil);
        if (!hinter) return hinter;
        stelle = *hinter;
    }
    if (flaggen & kFhcrc) stelle += 2;
    return stelle;
}

// Walks the stored blocks from `stelle` to the final one, the CRC-32 over their data, and checks
// the trailer behind them, which must end the file.
Ergebnis<GzipInhalt> bloeckeLesen(const Quelle& datei, ArchivLeser& leser, std::uint64_t stelle) {
    std::vector<GzipInhalt::Marke> marken;
    Crc32 crc;
    std::uint64_t inhalt = 0;
    for (std::uint64_t block = 0;; ++block) {
        auto kopf = leser.lesen(stelle, 5, "a deflate block's header");
        if (!kopf) return kopf.fehlerWert();
        const auto erstes = static_cast<std::uint8_t>((*kopf)[0]);
        const int art = (erstes >> 1) & 3;
        if (art == 1 || art == 2) {
            return Fehler{
                "its deflate stream holds compressed blocks; the tool writes, and reads, stored "
                "ones only"};
        }
        if (art == 3) return Fehler{"its deflate stream holds a block of the reserved type 3"};
        const std::uint32_t laenge = leLesen(*kopf, 1, 2);
        if ((laenge ^ leLesen(*kopf, 3, 2)) != 0xFFFF)
            return Fehler{"a stored block's length and its complement do not match"};
        if (block % 256 == 0) marken.push_back({inhalt, stelle});
        auto daten = leser.lesen(stelle + 5, laenge, "a stored block's data");
        if (!daten) return daten.fehlerWert();
        crc.hinzu(*daten);
        inhalt += laenge;
        stelle += 5 + laenge;
        if (erstes & 1) break;
    }
    auto trailer = leser.lesen(stelle, 8, "the gzip trailer");
    if (!trailer) return trailer.fehlerWert();
    if (leLesen(*trailer, 0, 4) != crc.wert()) {
        return Fehler{"the CRC-32 of its content is " + zahl(crc.wert()) +
                      ", its gzip trailer says " + zahl(leLesen(*trailer, 0, 4))};
    }
    if (leLesen(*trailer, 4, 4) != static_cast<std::uint32_t>(inhalt)) {
        return Fehler{"its content is " + zahl(inhalt) + " bytes long, its gzip trailer says " +
                      zahl(leLesen(*trailer, 4, 4)) + " (modulo 2^32)"};
    }
    if (stelle + 8 != datei.groesse()) {
        return Fehler{"the file goes on behind its gzip stream, which ends at byte " +
                      zahl(stelle + 8)};
    }
    return GzipInhalt(datei, std::move(marken), inhalt);
}

// An octal number field: spaces before, then digits, then spaces or zero bytes to its end.
std::optional<std::uint64_t> oktalLesen(std::string_view feld) {
    std::size_t k = 0;
    while (k < feld.size() && feld[k] == ' ') ++k;
    std::uint64_t wert = 0;
    const std::size_t anfang = k;
    for (; k < feld.size() && feld[k] >= '0' && feld[k] <= '7'; ++k)
        wert = (wert << 3) | static_cast<std::uint64_t>(feld[k] - '0');
    if (k == anfang || k - anfang > 21) return std::nullopt;
    for (; k < feld.size(); ++k) {
        if (feld[k] != ' ' && feld[k] != '\0') return std::nullopt;
    }
    return wert;
}

std::string_view textFeld(std::string_view kopf, std::size_t stelle, std::size_t breite) {
    const auto feld = kopf.substr(stelle, breite);
    return feld.substr(0, feld.find('\0'));
}

std::string artName(char art) {
    static constexpr std::pair<char, const char*> kArten[] = {{'1', "a hard link"},
                                                              {'2', "a symbolic link"},
                                                              {'3', "a character device"},
                                                              {'4', "a block device"},
                                                              {'5', "a folder"},
                                                              {'6', "a FIFO"},
                                                              {'7', "a contiguous file"},
                                                              {'x', "a pax extended header"},
                                                              {'g', "a pax global header"},
                                                              {'L', "a GNU long name"},
                                                              {'K', "a GNU long link name"}};
    for (const auto& [zeichen, name] : kArten) {
        if (zeichen == art) return name;
    }
    return "the type " + lesbarerText(std::string(1, art));
}

bool nurNullen(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The member's size, once its header says it is "quendrel", a regular file of mode 0755.
Ergebnis<std::uint64_t> tarKopfPruefen(std::string_view kopf) {
    if (nurNullen(kopf)) return Fehler{"its tar stream holds no member"};
    const auto summe = oktalLesen(kopf.substr(148, 8));
    const auto magie = kopf.substr(257, 8);
    if (!summe || *summe != kopfSumme(kopf) || (magie != kUstar && magie != kGnuUstar))
        return Fehler{"its tar stream does not begin with a ustar header"};
    std::string name(textFeld(kopf, 0, 100));
    if (const auto vorne = textFeld(kopf, 345, 155); magie == kUstar && !vorne.empty())
        name = std::string(vorne) + "/" + name;
    if (name != kArchivMitglied) {
        return Fehler{"its member is named " + lesbarerText(name) + ", not \"" +
                      std::string(kArchivMitglied) + "\" at the archive's top"};
    }
    if (const char art = kopf[156]; art != '0' && art != '\0')
        return Fehler{"its member is " + artName(art) + ", not a regular file"};
    const auto rechte = oktalLesen(kopf.substr(100, 8));
    if (!rechte) return Fehler{"its member's mode field is not an octal number"};
    if ((*rechte & 07777) != kArchivRechte) {
        char text[16];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(*rechte & 07777));
        return Fehler{"its member has mode " + std::string(text) + ", not 0755"};
    }
    const auto groesse = oktalLesen(kopf.substr(124, 12));
    if (!groesse) return Fehler{"its member's size field is not an octal number"};
    return *groesse;
}

// The member and, behind it, the two zero blocks that end the tar stream: a header there instead
// is a second member, which GNU tar extracts even behind one zero block.
// `lesefehler` tells a failed read from a refusal.
Ergebnis<std::uint64_t> tarLesen(const Quelle& tar, bool& lesefehler) {
    const auto gelesen = [&](std::uint64_t stelle) {
        auto block = tar.lesen(stelle, kTarBlock);
        if (!block) lesefehler = true;
        return block;
    };
    const auto zuKurz = [&](const char* teil) {
        return Fehler{"its tar stream ends at byte " + zahl(tar.groesse()) + ", within " + teil};
    };
    if (tar.groesse() < kTarBlock) return zuKurz("the member's header");
    auto kopf = gelesen(0);
    if (!kopf) return kopf.fehlerWert();
    const auto groesse = tarKopfPruefen(*kopf);
    if (!groesse) return groesse;
    if (*groesse > tar.groesse() - kTarBlock) return zuKurz("the member");
    for (std::uint64_t stelle = kTarBlock + aufBlock(*groesse), k = 0; k < 2;
         ++k, stelle += kTarBlock) {
        if (stelle > tar.groesse() - kTarBlock) return zuKurz("its two zero end blocks");
        auto block = gelesen(stelle);
        if (!block) return block.fehlerWert();
        if (!nurNullen(*block)) return Fehler{"it holds more than one member"};
    }
    return *groesse;
}

Ergebnis<void> groessePruefen(std::uint64_t groesse) {
    if (groesse <= kArchivHoechstens) return {};
    return Fehler{"the stamped program has " + zahl(groesse) +
                  " bytes, more than a .tar.gz member may (" + zahl(kArchivHoechstens) + ")"};
}

}  // namespace

bool archivName(std::string_view pfad) {
    constexpr std::string_view kEndung = ".tar.gz";
    if (pfad.size() < kEndung.size()) return false;
    const auto ende = pfad.substr(pfad.size() - kEndung.size());
    return std::equal(ende.begin(), ende.end(), kEndung.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

void Crc32::hinzu(std::string_view bytes) {
    for (const char byte : bytes)
        stand_ = kCrcTabelle[(stand_ ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (stand_ >> 8);
}

Bytes tarKopf(std::uint64_t groesse) {
    Bytes kopf(kTarBlock, '\0');
    kopf.replace(0, kArchivMitglied.size(), kArchivMitglied);
    oktalSetzen(kopf, 100, 8, kArchivRechte);
    oktalSetzen(kopf, 108, 8, 0);  // uid
    oktalSetzen(kopf, 116, 8, 0);  // gid
    oktalSetzen(kopf, 124, 12, groesse);
    oktalSetzen(kopf, 136, 12, kArchivZeit);
    kopf[156] = '0';  // a regular file
    kopf.replace(257, kUstar.size(), kUstar);
    // The user and group names stay empty: nothing of the service's accounts goes into the
    // download, and an extractor run as root takes the ids, 0, not an account found by name.
    oktalSetzen(kopf, 329, 8, 0);  // device major and minor
    oktalSetzen(kopf, 337, 8, 0);
    // Six digits and a zero byte; the field's last byte stays a space.
    kopf.replace(148, 8, 8, ' ');
    oktalSetzen(kopf, 148, 7, kopfSumme(kopf));
    return kopf;
}

Ergebnis<void> archivPruefen(const Bildkopf& kopf, const Plan& plan, const std::string& pfad) {
    if (kopf.art != Bildart::elf) {
        return Fehler{"LAUNCHER " + pfad +
                      " is a Windows program; a .tar.gz archive holds only the Linux one"};
    }
    return groessePruefen(plan.groesse());
}

Ergebnis<void> archivDurchlaufen(const Plan& plan, const Quelle& quelle, const Senke& senke) {
    const std::uint64_t groesse = plan.groesse();
    if (auto passt = groessePruefen(groesse); !passt) return passt;
    if (auto gesendet = senke(kGzipKopf); !gesendet) return gesendet;
    GespeicherteBloecke bloecke(senke);
    if (auto ok = bloecke.hinzu(tarKopf(groesse)); !ok) return ok;
    auto programm =
        planDurchlaufen(plan, quelle, [&](std::string_view teil) { return bloecke.hinzu(teil); });
    if (!programm) return programm;
    if (auto ok = bloecke.nullen(tarLaenge(groesse) - kTarBlock - groesse); !ok) return ok;
    return bloecke.ende();
}

Ergebnis<void> archivSchreiben(Ausgabedatei& ausgabe, const Plan& plan,
                               const DateiQuelle& launcher) {
    std::uint64_t stelle = 0;
    auto geschrieben = archivDurchlaufen(plan, launcher, [&](std::string_view teil) {
        auto ok = ausgabe.schreibenAb(stelle, teil);
        stelle += teil.size();
        return ok;
    });
    if (!geschrieben) return geschrieben;
    return launcher.unveraendert();
}

Ergebnis<Bytes> GzipInhalt::lesen(std::uint64_t stelle, std::size_t laenge) const {
    // The last mark at or before `stelle`, then block by block.
    const auto marke = std::prev(
        std::upper_bound(marken_.begin(), marken_.end(), stelle,
                         [](std::uint64_t wert, const Marke& m) { return wert < m.inhalt; }));
    std::uint64_t inhalt = marke->inhalt;
    std::uint64_t datei = marke->datei;
    Bytes bytes;
    while (bytes.size() < laenge) {
        auto kopf = datei_->lesen(datei, 5);
        if (!kopf) return kopf;
        const std::uint64_t blockLaenge = leLesen(*kopf, 1, 2);
        const std::uint64_t von = stelle + bytes.size();
        if (von < inhalt + blockLaenge) {
            const std::uint64_t teil =
                std::min<std::uint64_t>(laenge - bytes.size(), inhalt + blockLaenge - von);
            auto daten = datei_->lesen(datei + 5 + (von - inhalt), teil);
            if (!daten) return daten;
            bytes += *daten;
        }
        inhalt += blockLaenge;
        datei += 5 + blockLaenge;
    }
    return bytes;
}

Ergebnis<Bytes> ArchivMitglied::lesen(std::uint64_t stelle, std::size_t laenge) const {
    return inhalt_.lesen(kTarBlock + stelle, laenge);
}

Ergebnis<Archivbefund> archivLesen(const Quelle& datei) {
    const auto magie = bisZumEnde(datei, 0, 2);
    if (!magie) return magie.fehlerWert();
    if (*magie != kGzipKopf.substr(0, 2)) return Archivbefund{};
    ArchivLeser leser(datei);
    const auto abgelehnt = [&](const Fehler& fehler) -> Ergebnis<Archivbefund> {
        if (leser.lesefehler) return fehler;
        return Archivbefund{std::nullopt, "no usable archive: " + fehler.text};
    };
    const auto anfang = gzipKopfLesen(leser);
    if (!anfang) return abgelehnt(anfang.fehlerWert());
    auto inhalt = bloeckeLesen(datei, leser, *anfang);
    if (!inhalt) return abgelehnt(inhalt.fehlerWert());
    const auto groesse = tarLesen(*inhalt, leser.lesefehler);
    if (!groesse) return abgelehnt(groesse.fehlerWert());
    return Archivbefund{ArchivMitglied(std::move(inhalt).wert(), *groesse), ""};
}

}  // namespace quendrel::stempel
