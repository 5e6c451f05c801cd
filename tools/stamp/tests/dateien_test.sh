#!/usr/bin/env bash
# The real program against the files a download service meets: an OUT that is no regular file (a
# FIFO, symbolic links, a folder, a socket, a device node, all made here), a sparse launcher of
# 1 GiB, signed and unsigned, and a Linux one, stamped and read back under a memory limit of
# 256 MiB, a run ended by SIGTERM in the middle of a large stamp, and a file-size limit on OUT
# and on standard output; key files from pipes, a zero device, an endless pipe and a huge file.
#   tools/stamp/tests/dateien_test.sh    (a CTest test, so run by `make test`)
# Overrides: QUENDREL_STAMP (the built program); QUENDREL_KEEP=1 keeps the work folder.
set -eu
wurzel=$(cd "$(dirname "$0")/../../.." && pwd)
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
[ -x "$stempel" ] || { echo "dateien_test: $stempel is missing (make)" >&2; exit 1; }

testname=dateien
. "$wurzel/tools/stamp/tests/skript.sh"
keine_temporaeren() { ! ls -A "$arbeit" | grep -q quendrel-stamp; }

url=https://chat.example.org
pin=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=

# bild FILE SIZE [signiert]: a sparse PE32+ image of SIZE bytes whose one section covers all but
# its headers; "signiert" puts a certificate table with one entry behind it.
bild() {
  python3 - "$@" <<'PY'
import struct, sys
pfad, groesse, signiert = sys.argv[1], int(sys.argv[2]), len(sys.argv) > 3
kopf = bytearray(0x400)
kopf[0:2] = b"MZ"
struct.pack_into("<I", kopf, 0x3C, 0x40)
kopf[0x40:0x44] = b"PE\0\0"
struct.pack_into("<HH", kopf, 0x44, 0x8664, 1)      # x86-64, one section
struct.pack_into("<H", kopf, 0x54, 0xF0)             # size of the optional header
optional = 0x58
struct.pack_into("<H", kopf, optional, 0x20B)        # PE32+
struct.pack_into("<I", kopf, optional + 108, 16)     # data directories
abschnitt = optional + 0xF0
kopf[abschnitt:abschnitt + 5] = b".text"
struct.pack_into("<II", kopf, abschnitt + 16, groesse - 0x400, 0x400)
tabelle = b""
if signiert:
    def element(tag, inhalt):  # DER: the length in its shortest form
        laenge = len(inhalt).to_bytes(4, "big").lstrip(b"\0")
        kopf = bytes([len(inhalt)]) if len(inhalt) < 0x80 else bytes([0x80 | len(laenge)]) + laenge
        return bytes([tag]) + kopf + inhalt
    # ContentInfo { signedData, [0] SignedData { version, digests, content, SET { SignerInfo } } }
    signer = element(0x30, element(0x02, b"\x01") + element(0x04, bytes(range(64))))
    signed = (element(0x02, b"\x01") + element(0x31, b"") +
              element(0x30, bytes((k * 7) & 0xFF for k in range(1400))) + element(0x31, signer))
    blob = element(0x30, element(0x06, bytes.fromhex("2a864886f70d010702")) +
                   element(0xA0, element(0x30, signed)))
    tabelle = struct.pack("<IHH", 8 + len(blob), 0x0200, 0x0002) + blob
    tabelle += b"\0" * (-len(tabelle) % 8)
    struct.pack_into("<II", kopf, optional + 112 + 32, groesse, len(tabelle))
with open(pfad, "wb") as datei:
    datei.write(kopf)
    datei.truncate(groesse)
    datei.seek(groesse)
    datei.write(tabelle)
PY
}

# elfbild FILE SIZE: a sparse Linux program of SIZE bytes, an ELF64 x86-64 header whose one
# PT_LOAD and one section cover all up to the section header table, which ends the file.
elfbild() {
  python3 - "$@" <<'PY'
import struct, sys
pfad, groesse = sys.argv[1], int(sys.argv[2])
tabelle = groesse - 2 * 64
kopf = bytearray(b"\x7fELF\x02\x01\x01" + bytes(57))
struct.pack_into("<HHIQQQIHHHHHH", kopf, 16, 3, 62, 1, 0x1000, 64, tabelle, 0, 64, 56, 1, 64, 2, 0)
segment = struct.pack("<IIQQQQQQ", 1, 5, 0, 0, 0, tabelle, tabelle, 0x1000)
abschnitte = bytes(64) + struct.pack("<IIQQQQIIQQ", 0, 1, 6, 0x1000, 0x1000, tabelle - 0x1000, 0, 0, 16, 0)
with open(pfad, "wb") as datei:
    datei.write(kopf + segment)
    datei.seek(tabelle)
    datei.write(abschnitte)
PY
}

zeigt() {  # zeigt FILE URL PIN: --show prints exactly this URL and pin, of a launcher without keys
  [ "$("$stempel" --show "$1")" = "$(printf 'url: "%s"\npin: "%s"\nservice keys: none' "$2" "$3")" ]
}

bild launcher.exe 8192

# --- OUT that is no regular file: refused, naming it, and left as it was -----------------------------
mkdir nodes
mkfifo nodes/fifo
echo "a target" >nodes/target.txt
ln -s target.txt nodes/link
ln -s missing.exe nodes/dangling
ln -s /proc/self/fd/1 nodes/stdout
mkdir nodes/folder && echo content >nodes/folder/file
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' nodes/socket
geraete=fifo
if mknod nodes/device c 1 3 2>/dev/null; then geraete=device; else echo "dateien_test: skipped: the device node (mknod is not permitted here)"; fi

zustand() {  # what a node is: kind, inode, permissions, size, link target, a folder's names
  stat -c '%F %i %a %s' "$1"
  if [ -L "$1" ]; then readlink "$1"; fi
  if [ -d "$1" ] && [ ! -L "$1" ]; then ls -A "$1"; fi
  cat nodes/target.txt
}
abgelehnt() {  # abgelehnt NODE KIND: refused with exit status 2 and a message naming it, unchanged
  local vorher status=0
  vorher=$(zustand "$1")
  "$stempel" --url "$url" launcher.exe "$1" 2>nodes.err || status=$?
  [ "$status" = 2 ] || { echo "exit status $status"; return 1; }
  grep -qF "OUT $1 is $2, not a regular file" nodes.err || { cat nodes.err; return 1; }
  [ "$(wc -l <nodes.err)" = 1 ] || { cat nodes.err; return 1; }
  [ "$(zustand "$1")" = "$vorher" ] || { echo "changed: $(zustand "$1")"; return 1; }
  keine_temporaeren && ! ls -A nodes | grep -q quendrel-stamp
}
pruefen "OUT a FIFO: refused, left alone" abgelehnt nodes/fifo "a FIFO"
pruefen "OUT a symbolic link to a regular file: refused, link and file left alone" abgelehnt nodes/link "a symbolic link"
pruefen "OUT a dangling symbolic link: refused" abgelehnt nodes/dangling "a symbolic link"
pruefen "OUT a symbolic link to standard output: refused" abgelehnt nodes/stdout "a symbolic link"
pruefen "OUT a folder: refused, its content left alone" abgelehnt nodes/folder "a folder"
pruefen "OUT a socket: refused" abgelehnt nodes/socket "a socket"
if [ "$geraete" = device ]; then
  pruefen "OUT a device node: refused, still the device" abgelehnt nodes/device "a device"
fi
pruefen "standard output through \"-\"" bash -c "'$stempel' --url '$url' launcher.exe - >stream.exe && '$stempel' --show stream.exe | grep -qF '$url'"

# --- a sparse launcher of 1 GiB under a memory limit of 256 MiB --------------------------------------
gib=$((1 << 30))
bild big.exe $gib
bild big-signed.exe $gib signiert
begrenzt() { (ulimit -v 262144 && exec "$@"); }
block=$(printf '\n#QAVR-ZIEL#{"pin":"%s","url":"%s"}#QAVR-ENDE#\n' "$pin" "$url" | wc -c)
pruefen "1 GiB unsigned, stamped under 256 MiB of memory" begrenzt "$stempel" --url "$url" --pin "$pin" big.exe big-out.exe
pruefen "... read back with --show under the same limit" begrenzt bash -c "$(declare -f zeigt); stempel='$stempel'; zeigt big-out.exe '$url' '$pin'"
pruefen "... the whole launcher and the block" test "$(stat -c %s big-out.exe)" = $((gib + block))
pruefen "1 GiB signed, stamped under 256 MiB of memory" begrenzt "$stempel" --url "$url" --pin "$pin" big-signed.exe big-signed-out.exe
pruefen "... read back with --show under the same limit" begrenzt bash -c "$(declare -f zeigt); stempel='$stempel'; zeigt big-signed-out.exe '$url' '$pin'"

elfbild big-linux $gib
pruefen "1 GiB Linux program, stamped under 256 MiB of memory" begrenzt "$stempel" --url "$url" --pin "$pin" big-linux big-linux-out
pruefen "... read back with --show under the same limit" begrenzt bash -c "$(declare -f zeigt); stempel='$stempel'; zeigt big-linux-out '$url' '$pin'"
pruefen "... the whole program and the block" test "$(stat -c %s big-linux-out)" = $((gib + block))
abgeschnitten() {  # the Linux program cut short by a byte: refused as incomplete, no OUT
  local status=0
  truncate -s $((gib - 1)) big-linux
  "$stempel" --url "$url" big-linux cut-out 2>cut.err || status=$?
  [ "$status" = 2 ] || { echo "exit status $status"; return 1; }
  grep -qF "is an incomplete Linux program image: the file ends at byte $((gib - 1)), within the section header table" cut.err || { cat cut.err; return 1; }
  [ ! -e cut-out ] && keine_temporaeren
}
pruefen "... cut short by a byte, refused as incomplete" abgeschnitten

# --- key files: pipes work; a zero device, an endless pipe, a huge file are refused, in little memory --
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout key.pem \
  -out cert.pem -days 2 -subj /CN=localhost >/dev/null 2>&1
pruefen "--pin-from a process substitution, as from the file" bash -c "'$stempel' --url '$url' --pin-from <(cat cert.pem) launcher.exe piped.exe && '$stempel' --url '$url' --pin-from cert.pem launcher.exe direct.exe && cmp piped.exe direct.exe"
schluessel_abgelehnt() {  # schluessel_abgelehnt FILE MESSAGE: refused under 256 MiB, no OUT
  local status=0
  begrenzt "$stempel" --url "$url" --pin-from "$1" launcher.exe key-out.exe 2>key.err || status=$?
  [ "$status" = 2 ] || { echo "exit status $status"; cat key.err; return 1; }
  grep -qF "$2" key.err || { cat key.err; return 1; }
  [ ! -e key-out.exe ] && keine_temporaeren
}
truncate -s $gib big.pem
pruefen "--pin-from /dev/zero: refused before it is read" schluessel_abgelehnt /dev/zero "key file /dev/zero is a device, not a regular file or a pipe"
pruefen "--pin-from an endless pipe: refused past 1 MiB" schluessel_abgelehnt <(yes) "holds more than 1048576 bytes"
pruefen "--pin-from a sparse file of 1 GiB: refused by its size" schluessel_abgelehnt big.pem "is larger than 1048576 bytes"

# --- SIGTERM in the middle of a large stamp: no temporary file, no OUT --------------------------------
# A signed launcher takes the longest: its checksum is summed over the whole file, while the run
# holds LAUNCHER open. The output file follows only once that is done, and is copied in moments
# (the handler's removal of a named one is tested in datei_test.cpp).
"$stempel" --url "$url" --pin "$pin" big-signed.exe aborted.exe 2>aborted.err &
laeuft=$!
mitten=
for _ in $(seq 3000); do
  if ls -l "/proc/$laeuft/fd" 2>/dev/null | grep -qF "$arbeit/big-signed.exe"; then mitten=1; break; fi
  kill -0 "$laeuft" 2>/dev/null || break
done
kill -TERM "$laeuft" 2>/dev/null || true
status=0
wait "$laeuft" || status=$?
pruefen "SIGTERM reached the run in the middle of the stamp" test -n "$mitten"
pruefen "... which ended by the signal" test "$status" = 143
pruefen "... and left neither OUT nor a temporary file" bash -c "[ ! -e aborted.exe ] && $(declare -f keine_temporaeren); arbeit='$arbeit'; keine_temporaeren"

# --- a file-size limit: a write error with a message, exit status 2 -----------------------------------
"$stempel" --url "$url" launcher.exe stamped.exe
groessenlimit() {  # groessenlimit MESSAGE COMMAND...: under a file-size limit of 0, refused so
  local meldung=$1 status; shift
  # The message goes through a pipe: a file would be under the limit too.
  (ulimit -f 0 && exec "$@") 2>&1 | cat >limit.err
  status=${PIPESTATUS[0]}
  [ "$status" = 2 ] || { echo "exit status $status"; cat limit.err; return 1; }
  grep -qF "quendrel-stamp: $meldung: File too large" limit.err || { cat limit.err; return 1; }
}
pruefen "--help into a file at its size limit" groessenlimit "cannot write to standard output" bash -c "exec '$stempel' --help >hilfe.txt"
pruefen "--show into a file at its size limit" groessenlimit "cannot write to standard output" bash -c "exec '$stempel' --show stamped.exe >show.txt"
pruefen "stamping to standard output at the limit" groessenlimit "cannot write to standard output" bash -c "exec '$stempel' --url '$url' launcher.exe - >stream2.exe"
pruefen "stamping to OUT at the limit" groessenlimit "cannot write limit.exe" "$stempel" --url "$url" launcher.exe limit.exe
pruefen "... leaves neither OUT nor a temporary file" bash -c "[ ! -e limit.exe ] && $(declare -f keine_temporaeren); arbeit='$arbeit'; keine_temporaeren"

ergebnis
