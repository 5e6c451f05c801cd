// The command line of quendrel-stamp: reading the arguments and the files, writing OUT.
#include "aufruf.h"

#include <cerrno>
#include <optional>

#include "ansicht.h"
#include "archiv.h"
#include "datei.h"
#include "dienst.h"
#include "pin.h"
#include "stempel.h"
#include "text.h"
#include "url.h"

namespace quendrel::stempel {

namespace {

constexpr const char* kHilfe =
    R"(Usage: quendrel-stamp --url URL [--pin PIN | --pin-from FILE]
                      [--sign-key FILE | --signature B64] [--tar-gz] LAUNCHER OUT
       quendrel-stamp --url URL [--pin PIN | --pin-from FILE] --print-message
       quendrel-stamp --show FILE
       quendrel-stamp --help

Writes to OUT a copy of LAUNCHER (the Windows program Quendrel.exe or the Linux program
quendrel) that carries, as a tail block at its end, the server address it opens and
optionally the pin of the server's certificate. OUT "-" writes the copy to standard output.

  --url URL        the server's base address, e.g. https://chat.example.org; the launcher
                   appends "/app". Accepted: http or https (any letter case), "://", a host
                   (a name of letters of any script, digits, dots and hyphens; an IPv4
                   address; an IPv6 address in brackets, only as browsers write it:
                   [::ffff:7f00:1], not [::ffff:127.0.0.1]), optionally ":" and a port
                   from 1 to 65535, optionally a path that does not end in "/" (nor in
                   "\", which browsers read as "/"). A host name is read as the browser
                   reads it, by ICU's IDNA (UTS #46): it must hold nothing the browser
                   maps or drops (upper case beyond ASCII, full-width, mathematical or
                   invisible characters) and nothing it refuses (the bidi rule, a
                   combining mark first, bad Punycode), and fit DNS (63-byte labels, 253
                   bytes in all); it has no empty label, none that begins or ends with
                   "-". A host whose last label, so read, is a number or begins with
                   "0x" must be an IPv4 address of four decimal numbers without leading
                   zeros (browsers read 0x7f.1 or 2130706433 as one). Refused: a user
                   name or password, a query ("?"), a fragment ("#"), white space and
                   control characters anywhere, and http together with a pin.
  --pin PIN        the Base64 of the SHA-256 digest of the server certificate's DER
                   SubjectPublicKeyInfo (44 characters); the browser then accepts the
                   certificate by this pin alone
  --pin-from FILE  computes that pin from FILE: an X.509 certificate (PEM or DER) or a
                   public key (PEM), a regular file or a pipe of at most 1 MiB
  --sign-key FILE  signs URL and pin with the download service's key: an unencrypted PEM
                   P-256 (prime256v1) private key, a regular file or a pipe of at most
                   1 MiB; the signature goes into the block as "sig"
  --signature B64  puts a signature made elsewhere (by a key service, over the bytes
                   --print-message writes) into the block: ECDSA P-256 with SHA-256, r
                   and s as 64 bytes, padded Base64 (88 characters), in that one spelling
  --tar-gz         writes the Linux download as quendrel.tar.gz (see below) to OUT "-";
                   an OUT whose name ends in ".tar.gz", in any letter case, gets it
                   without the option, and with it OUT must be "-" or such a name
  --print-message  writes the bytes the service signs for URL and pin to standard output,
                   exactly ("QUENDREL-ZIEL-1", a zero byte, then URL and pin, each after
                   its length as 4 bytes little-endian), with no line feed; the URL must
                   pass the rules above; no LAUNCHER, no OUT
  --show FILE      prints what the launcher reads from FILE's tail block, by the
                   launcher's own code: the URL and the pin, each quoted, one a line,
                   and "sig" when the block has one; then "service keys:" with the
                   launcher's keys ("none", or each as its slot and the first 16 hex
                   digits of the SHA-256 of its DER SubjectPublicKeyInfo) and, for a
                   launcher with keys or a block with a signature, "signature:" with the
                   key it verifies under; exit status 0, or 1 with the reason when FILE
                   is no complete launcher or the launcher would find no usable block
                   there (and fall back to server.json), and 1 as well, with what the
                   launcher does with it and each rule it breaks, for a block the tool
                   would not have written, or one that a launcher with keys refuses for
                   its signature; control and format characters are shown escaped
  --help           shows this text

Without a pin option the block holds an empty pin and the certificate must be trusted as
usual. The block is one line: line feed, "#QAVR-ZIEL#", {"pin":"...","url":"..."} (with a
signature {"pin":"...","sig":"...","url":"..."}), "#QAVR-ENDE#", line feed, appended to a
Linux LAUNCHER as to an unsigned Windows one. A LAUNCHER that already ends in such a block,
behind the image itself, has it replaced; the copy is checked as --show would check it
before it is written.

The Linux download as an archive: an OUT named *.tar.gz, or "-" with --tar-gz, gets a gzip
file (no name, MTIME 0, XFL 0, OS 3, stored deflate blocks) around a ustar archive of one
member, "quendrel" at its top: a regular file of mode 0755, owner and group 0 without names,
the time 2026-01-01 00:00:00 UTC, the stamped copy as its content, so that the same LAUNCHER
and block give the same bytes. A file manager that extracts it gives a program that runs,
which a browser's download of the bare program is not. The archive gets no execute bits, not
even those of a file it replaces; a Windows LAUNCHER is refused. --show reads a FILE that begins with gzip's magic bytes as such
an archive and prints what it prints for the member, or exits 1 with "no usable archive:"
and the reason: a file cut short, a tar stream without its two zero end blocks, compressed
or invalid deflate blocks (the tool writes stored ones only), a wrong CRC-32 or length, bytes
behind the gzip stream, no ustar header, a member of another name, type or mode, a second
member.

A LAUNCHER built with service keys (a table of two slots in its image, found by its
marker) opens only a block whose signature verifies under one of them, so such a LAUNCHER
is refused without a signature, or with one that none of its keys verifies. A LAUNCHER
without keys ignores a signature, and takes it all the same. One signature serves every
download of a server until its URL or pin changes.

LAUNCHER and FILE must be regular files. Only their headers and their ends are read into
memory; the rest is copied piece by piece (by the kernel where it can, holes of a sparse
file staying holes), so a launcher of any size takes little memory. A LAUNCHER whose DOS or
PE headers, section table, section data or certificate table the file does not hold in full
(a copy taken while it was still being written) is refused as incomplete, and so is a Linux
LAUNCHER (a 64-bit x86-64 ELF program) whose ELF header, program header table, segments,
section header table or section data the file does not hold in full.

OUT must be a regular file or not exist yet: a device, a FIFO, a socket, a folder or a
symbolic link of any kind (such as /dev/stdout) is refused and left alone; standard output
is written only through "-". OUT is written to a temporary file in its folder (without a
name where the file system allows, else one of 22 bytes, so OUT may have any name the
file system allows) and renamed into place, with the owner, group and mode of the file
it replaces, as far as the user running the tool may give them (a set-id bit goes with
an owner or group that cannot be kept), so OUT may be LAUNCHER itself, and a failure
leaves no OUT behind. A new OUT
gets the usual permission bits, and from a Linux LAUNCHER its execute bits as well, as far
as the umask allows. A run ended by SIGTERM, SIGINT or SIGHUP removes its temporary file
first; a file-size limit is a write error.

A LAUNCHER signed with Authenticode stays signed, also under Windows' strict check
(EnableCertPaddingCheck): the block goes inside the signature of its certificate table's
last entry, as an unsigned attribute of the last SignerInfo, placed last, so that it is
still the last bytes of the file but for up to 7 zeros of alignment. Only the lengths
around it, the entry's length, the table's size and the image checksum change, none of
which the signature covers; other unsigned attributes (timestamps, nested signatures) are
kept. Stamp after every signing and timestamping step. A block written by an older version
behind the signature is moved into it. A signed LAUNCHER is refused when its certificate
table is not at the end of the file or is damaged, when anything but zeros and an old
block follows a signature, or when its last signature is no PKCS#7 SignedData the tool can
walk.

Refused, with a one-line message and exit status 2: a missing or malformed URL, both pin
options, a malformed pin, unreadable key material, both signature options, a malformed
signature, a signing key that is no unencrypted PEM P-256 private key, a signature a keyed
LAUNCHER would refuse, a damaged service key table, a LAUNCHER that is missing, not a
regular file, neither a Windows program image nor a 64-bit x86-64 Linux one, damaged or
incomplete, a Windows LAUNCHER into an archive, --tar-gz with an OUT of another name than
"-" or *.tar.gz, an OUT that is no regular file, a block too long to lie within the last 4096
bytes of the file, which is all the launcher reads, and every failure to read or write,
standard output included. Exit status 0 otherwise; 1 only from --show, as above.
)";

struct Auftrag {
    bool hilfe = false;
    bool nachricht = false;  // --print-message
    bool archiv = false;     // --tar-gz
    std::optional<std::string> url;
    std::optional<std::string> pin;
    std::optional<std::string> pinDatei;
    std::optional<std::string> signierDatei;  // --sign-key FILE
    std::optional<std::string> signatur;      // --signature B64
    std::optional<std::string> zeigen;        // --show FILE
    std::vector<std::string> dateien;         // LAUNCHER and OUT
};

// The checks of the forms without LAUNCHER and OUT, once the options are read.
Ergebnis<Auftrag> zeigenAuftrag(Auftrag auftrag) {
    if (auftrag.url || auftrag.pin || auftrag.pinDatei || auftrag.signierDatei ||
        auftrag.signatur || auftrag.nachricht || auftrag.archiv || !auftrag.dateien.empty()) {
        return Fehler{"--show takes only FILE (see --help)"};
    }
    return auftrag;
}

Ergebnis<Auftrag> nachrichtAuftrag(Auftrag auftrag) {
    if (auftrag.signierDatei || auftrag.signatur || auftrag.archiv || !auftrag.dateien.empty()) {
        return Fehler{
            "--print-message takes only --url and a pin option, no signature, --tar-gz, "
            "LAUNCHER or OUT (see --help)"};
    }
    return auftrag;
}

Ergebnis<Auftrag> auftragLesen(const std::vector<std::string>& argumente) {
    Auftrag auftrag;
    bool nurNochDateien = false;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& argument = argumente[i];
        if (nurNochDateien || argument == "-" || !argument.starts_with("-")) {
            auftrag.dateien.push_back(argument);
            continue;
        }
        if (argument == "--") {
            nurNochDateien = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            auftrag.hilfe = true;
            continue;
        }
        if (argument == "--print-message" || argument == "--tar-gz") {
            (argument == "--tar-gz" ? auftrag.archiv : auftrag.nachricht) = true;
            continue;
        }
        std::optional<std::string>* wert = argument == "--url"         ? &auftrag.url
                                           : argument == "--pin"       ? &auftrag.pin
                                           : argument == "--pin-from"  ? &auftrag.pinDatei
                                           : argument == "--sign-key"  ? &auftrag.signierDatei
                                           : argument == "--signature" ? &auftrag.signatur
                                           : argument == "--show"      ? &auftrag.zeigen
                                                                       : nullptr;
        if (!wert) return Fehler{"unknown option " + argument + " (see --help)"};
        if (*wert) return Fehler{argument + " given twice"};
        if (i + 1 == argumente.size()) return Fehler{argument + " needs a value"};
        *wert = argumente[++i];
    }
    if (auftrag.hilfe) return auftrag;
    if (auftrag.zeigen) return zeigenAuftrag(std::move(auftrag));
    if (!auftrag.url) return Fehler{"--url is missing (see --help)"};
    if (auftrag.pin && auftrag.pinDatei) return Fehler{"--pin and --pin-from exclude each other"};
    if (auto form = urlPruefen(*auftrag.url, auftrag.pin || auftrag.pinDatei); !form) {
        return form.fehlerWert();
    }
    if (auftrag.nachricht) return nachrichtAuftrag(std::move(auftrag));
    if (auftrag.signierDatei && auftrag.signatur) {
        return Fehler{"--sign-key and --signature exclude each other"};
    }
    if (auftrag.signatur && !signaturLesen(*auftrag.signatur)) {
        return Fehler{"malformed signature: " + std::string(kSignaturForm)};
    }
    if (auftrag.dateien.size() != 2) {
        return Fehler{"expected LAUNCHER and OUT, got " + std::to_string(auftrag.dateien.size()) +
                      " file arguments (see --help)"};
    }
    if (auftrag.archiv && auftrag.dateien[1] != "-" && !archivName(auftrag.dateien[1])) {
        return Fehler{"--tar-gz takes OUT \"-\" or a name ending in \".tar.gz\""};
    }
    auftrag.archiv = auftrag.archiv || archivName(auftrag.dateien[1]);
    return auftrag;
}

// A certificate or public key is a few KiB; a megabyte leaves room for a long chain.
constexpr std::size_t kSchluesselHoechstens = 1 << 20;

Ergebnis<std::string> pinBestimmen(const Auftrag& auftrag) {
    if (auftrag.pin) {
        if (auto geprueft = pinPruefen(*auftrag.pin); !geprueft) return geprueft.fehlerWert();
        return *auftrag.pin;
    }
    if (!auftrag.pinDatei) return std::string();
    auto material = kleineDateiLesen(*auftrag.pinDatei, "key file", kSchluesselHoechstens);
    if (!material) return material.fehlerWert();
    auto pin = pinAusSchluessel(*material);
    if (!pin)
        return Fehler{"unreadable key material in " + *auftrag.pinDatei + ": " + pin.fehler()};
    return pin;
}

// The signature the block carries: made with the key file, given ready, or none.
Ergebnis<std::string> signaturBestimmen(const Auftrag& auftrag, const Ziel& ziel) {
    if (auftrag.signatur) return *auftrag.signatur;
    if (!auftrag.signierDatei) return std::string();
    auto pem = kleineDateiLesen(*auftrag.signierDatei, "signing key file", kSchluesselHoechstens);
    if (!pem) return pem.fehlerWert();
    auto signatur = zielSignieren(*pem, ziel);
    if (!signatur) {
        return Fehler{"unusable signing key in " + *auftrag.signierDatei + ": " +
                      signatur.fehler()};
    }
    return signaturText(*signatur);
}

Fehler standardAusgabeFehler() {
    const std::string was = "cannot write to standard output";
    return errno ? systemFehler(was, errno) : Fehler{was};
}

// Sent as it is read: a launcher that changes meanwhile can no longer be taken back, but the
// exit status tells the service.
Ergebnis<void> inDenStrom(const Plan& plan, const DateiQuelle& launcher, bool archiv,
                          std::ostream& aus) {
    errno = 0;
    const auto durchlaufen = archiv ? archivDurchlaufen : planDurchlaufen;
    auto geschrieben = durchlaufen(plan, launcher, [&](std::string_view teil) -> Ergebnis<void> {
        if (!aus.write(teil.data(), static_cast<std::streamsize>(teil.size())))
            return standardAusgabeFehler();
        return {};
    });
    if (!geschrieben) return geschrieben;
    if (!aus.flush()) return standardAusgabeFehler();
    return launcher.unveraendert();
}

// Written into a temporary file in OUT's folder that is renamed over OUT: OUT is either the old
// file or the complete new one, never a half-written launcher. A new OUT gets the execute bits
// in `ausfuehrbar`, as far as the umask allows; an archive gets none, nor keeps those of the file
// it replaces: it is no program.
Ergebnis<void> inDieDatei(const std::string& pfad, const Plan& plan, const DateiQuelle& launcher,
                          bool archiv, mode_t ausfuehrbar) {
    auto datei = Ausgabedatei::anlegen(pfad);
    if (!datei) return datei.fehlerWert();
    Ausgabedatei& ausgabe = *datei;
    auto geschrieben =
        archiv ? archivSchreiben(ausgabe, plan, launcher) : ausgabe.schreiben(plan, launcher);
    if (!geschrieben) return geschrieben;
    return archiv ? ausgabe.ersetzen(0, Ausgabedatei::Ausfuehren::nie)
                  : ausgabe.ersetzen(ausfuehrbar);
}

Ergebnis<void> ausfuehren(const Auftrag& auftrag, std::ostream& aus) {
    // Every check comes before the first byte of output and before the temporary file.
    auto pin = pinBestimmen(auftrag);
    if (!pin) return pin.fehlerWert();
    Ziel ziel{*auftrag.url, *pin, ""};
    auto signatur = signaturBestimmen(auftrag, ziel);
    if (!signatur) return signatur.fehlerWert();
    ziel.Sig = std::move(signatur).wert();
    const std::string& ausPfad = auftrag.dateien[1];
    if (ausPfad != "-") {
        if (auto art = ausgabePruefen(ausPfad); !art) return art.fehlerWert();
    }
    const std::string& launcherPfad = auftrag.dateien[0];
    auto launcher = DateiQuelle::oeffnen(launcherPfad, "LAUNCHER");
    if (!launcher) return launcher.fehlerWert();
    const auto kopf = launcherbildPruefen(*launcher);
    if (!kopf) return Fehler{"LAUNCHER " + launcherPfad + " is " + kopf.fehler()};
    const auto plan = stempelPlan(*launcher, *kopf, ziel);
    if (!plan) return plan.fehlerWert();
    if (auftrag.archiv) {
        if (auto passt = archivPruefen(*kopf, *plan, launcherPfad); !passt) return passt;
    }
    if (ausPfad == "-") return inDenStrom(*plan, *launcher, auftrag.archiv, aus);
    // A Linux launcher that may be run stays runnable in a new copy; Windows has no such bits.
    const mode_t ausfuehrbar = kopf->art == Bildart::elf ? launcher->rechte() & 0111 : 0;
    return inDieDatei(ausPfad, *plan, *launcher, auftrag.archiv, ausfuehrbar);
}

// A file name may hold line breaks; the message must stay one line. Nor may a name steer the
// terminal: escape sequences, C1 controls and bidirectional overrides show as "?" too.
std::string eineZeile(std::string_view text) {
    std::string zeile;
    for (std::size_t i = 0; i < text.size();) {
        const text::Zeichen zeichen = text::zeichenLesen(text, i);
        const char32_t c = zeichen.wert;
        const bool sicher =
            zeichen.gueltig && c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !formatZeichen(c);
        zeile += sicher ? text.substr(i, zeichen.laenge) : "?";
        i += zeichen.gueltig ? zeichen.laenge : 1;
    }
    return zeile;
}

int ablehnen(std::ostream& fehler, const std::string& grund) {
    fehler << "quendrel-stamp: " << eineZeile(grund) << '\n';
    return 2;
}

// `text` on standard output, then `status`; a failed write is a refusal of its own.
int ausgeben(std::ostream& aus, std::ostream& fehler, const std::string& text, int status) {
    errno = 0;
    if (!(aus << text) || !aus.flush()) return ablehnen(fehler, standardAusgabeFehler().text);
    return status;
}

// The launcher's view of FILE: 0 with URL and pin, 1 with the reason it would find nothing or
// would not even start, or with what is wrong with the block it finds.
int zeigen(const std::string& pfad, std::ostream& aus, std::ostream& fehler) {
    auto datei = DateiQuelle::oeffnen(pfad, "FILE");
    if (!datei) return ablehnen(fehler, datei.fehler());
    // An archive is shown as its member, once it passes as one the tool could have written.
    const auto archiv = archivLesen(*datei);
    if (!archiv) return ablehnen(fehler, archiv.fehler());
    if (!archiv->warum.empty()) return ausgeben(aus, fehler, archiv->warum + "\n", 1);
    const Quelle& quelle =
        archiv->mitglied ? static_cast<const Quelle&>(*archiv->mitglied) : *datei;
    const auto sicht = launcherSicht(quelle, true);
    if (!sicht) return ablehnen(fehler, sicht.fehler());
    if (!sicht->launcher) return ausgeben(aus, fehler, sicht->warum + "\n", 1);
    const auto signaturen = signaturBefund(sicht->schluessel, sicht->ziel);
    std::vector<std::string> zeilen;
    if (sicht->ziel) {
        const Ziel& ziel = *sicht->ziel;
        zeilen = {"url: " + lesbarerText(ziel.URL), "pin: " + lesbarerText(ziel.Pin)};
        if (!ziel.Sig.empty()) zeilen.push_back("sig: " + lesbarerText(ziel.Sig));
    } else {
        zeilen = {sicht->warum};
    }
    const auto regeln = sicht->ziel ? befunde(*sicht->ziel) : std::vector<std::string>{};
    zeilen.insert(zeilen.end(), regeln.begin(), regeln.end());
    zeilen.insert(zeilen.end(), signaturen.zeilen.begin(), signaturen.zeilen.end());
    std::string text;
    for (const auto& zeile : zeilen) text += zeile + "\n";
    const bool einwandfrei = sicht->ziel && regeln.empty() && !signaturen.abgelehnt;
    return ausgeben(aus, fehler, text, einwandfrei ? 0 : 1);
}

// The bytes the service signs for this URL and pin, exactly, for a key service to sign.
int nachrichtZeigen(const Auftrag& auftrag, std::ostream& aus, std::ostream& fehler) {
    auto pin = pinBestimmen(auftrag);
    if (!pin) return ablehnen(fehler, pin.fehler());
    return ausgeben(aus, fehler, zielNachricht(*auftrag.url, *pin), 0);
}

}  // namespace

int stempelAufruf(const std::vector<std::string>& argumente, std::ostream& aus,
                  std::ostream& fehler) {
    auto auftrag = auftragLesen(argumente);
    if (auftrag && auftrag->hilfe) return ausgeben(aus, fehler, kHilfe, 0);
    if (auftrag && auftrag->zeigen) return zeigen(*auftrag->zeigen, aus, fehler);
    if (auftrag && auftrag->nachricht) return nachrichtZeigen(*auftrag, aus, fehler);
    Ergebnis<void> erfolg = auftrag ? ausfuehren(*auftrag, aus) : auftrag.fehlerWert();
    return erfolg ? 0 : ablehnen(fehler, erfolg.fehler());
}

}  // namespace quendrel::stempel
