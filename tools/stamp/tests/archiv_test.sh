#!/usr/bin/env bash
# quendrel.tar.gz through the real program, judged by readers nobody here wrote: Python's gzip and
# tarfile for the bytes; GNU tar, bsdtar and gnome-autoar (the library GNOME Files extracts with,
# through python3-gi) extracting it into scratch folders, each giving `quendrel` at the top with
# mode 0755; and --show on the archive, and on archives made here by Python: those it accepts
# and those it refuses (cut, two members, another name, type or mode, compressed, a wrong CRC).
#   tools/stamp/tests/archiv_test.sh    (a CTest test, so run by `make test`)
# Overrides: QUENDREL_STAMP (the built program); QUENDREL_KEEP=1 keeps the work folder.
set -eu
wurzel=$(cd "$(dirname "$0")/../../.." && pwd)
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
[ -x "$stempel" ] || { echo "archiv_test: $stempel is missing (make)" >&2; exit 1; }

testname=archiv
. "$wurzel/tools/stamp/tests/skript.sh"
# python3-gi belongs to Debian's own Python, whichever python3 comes first on PATH.
gi_python=/usr/bin/python3
# GIO and GLib stay out of the real home and away from a running gvfs.
mkdir home
export HOME=$arbeit/home XDG_CACHE_HOME=$arbeit/home/.cache XDG_DATA_HOME=$arbeit/home/.local/share \
  XDG_CONFIG_HOME=$arbeit/home/.config GIO_USE_VFS=local
umask 022

url=https://chat.example.org
# The Linux program: the tool itself, a real x86-64 ELF program that still runs once stamped.
cp "$stempel" launcher
chmod 0755 launcher
"$stempel" --url "$url" launcher quendrel
"$stempel" --url "$url" launcher quendrel.tar.gz

# --- the bytes ------------------------------------------------------------------------------------
pruefen "the same launcher gives the same bytes" bash -c "'$stempel' --url '$url' launcher again.tar.gz && cmp quendrel.tar.gz again.tar.gz"
pruefen "--tar-gz into standard output gives the same bytes" bash -c "'$stempel' --url '$url' --tar-gz launcher - >stream.tar.gz && cmp quendrel.tar.gz stream.tar.gz"
pruefen "the archive itself has no execute bits (umask 022: 0644)" test "$(stat -c %a quendrel.tar.gz)" = 644
bytes_pruefen() {
  python3 - quendrel.tar.gz quendrel <<'PY'
import gzip, io, sys, tarfile
roh = open(sys.argv[1], "rb").read()
# magic, deflate, no flags (no name), MTIME 0, XFL 0, OS 3 (Unix)
assert roh[:10] == b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", roh[:10]
tar = gzip.decompress(roh)  # checks CRC-32 and length
assert len(tar) % 10240 == 0, len(tar)
archiv = tarfile.open(fileobj=io.BytesIO(tar), mode="r:")
mitglieder = archiv.getmembers()
assert len(mitglieder) == 1, mitglieder
m = mitglieder[0]
gesehen = (m.name, m.type, m.mode, m.uid, m.gid, m.uname, m.gname, m.mtime)
assert gesehen == ("quendrel", tarfile.REGTYPE, 0o755, 0, 0, "", "", 1767225600), gesehen
assert archiv.extractfile(m).read() == open(sys.argv[2], "rb").read(), "member != stamped program"
PY
}
pruefen "Python's gzip and tarfile: one member quendrel, 0755, 0/0, no names, 2026-01-01, the stamped program" bytes_pruefen
pruefen "gzip -t accepts it" gzip -t quendrel.tar.gz

# A program larger than the memory limit: neither writing nor --show holds the archive whole.
gross() {
  cp launcher big && truncate -s 300M big  # zeros behind the image, a hole on disk
  (ulimit -v 262144 && exec "$stempel" --url "$url" big big.tar.gz) || return 1
  [ "$(stat -c %s big.tar.gz)" -gt $((300 << 20)) ] || return 1
  (ulimit -v 262144 && exec "$stempel" --show big.tar.gz) | cmp - plain.show
  local status=$?
  rm -f big big.tar.gz
  return $status
}
"$stempel" --show quendrel >plain.show
pruefen "a 300 MiB program into the archive and back through --show, under 256 MiB of memory" gross

# --- extraction by GNU tar, bsdtar and gnome-autoar --------------------------------------------------
oben() {  # oben FOLDER: only quendrel in it, mode 0755, the stamped program, and it starts
  [ "$(ls -A "$1")" = quendrel ] || { ls -lA "$1"; return 1; }
  [ "$(stat -c %a "$1/quendrel")" = 755 ] || { stat -c %a "$1/quendrel"; return 1; }
  cmp "$1/quendrel" quendrel
  "$1/quendrel" --help | grep -q '^Usage: quendrel-stamp'
}
mkdir gnu bsd autoar
pruefen "GNU tar extracts quendrel at the top, mode 0755" bash -c "tar -xzf quendrel.tar.gz -C gnu && $(declare -f oben) && oben gnu"
pruefen "bsdtar extracts quendrel at the top, mode 0755" bash -c "bsdtar -xf quendrel.tar.gz -C bsd && $(declare -f oben) && oben bsd"

# autoar ARCHIVE FOLDER: extracts as GNOME Files does (into the archive's folder, the library
# deciding whether a folder is made), in a GLib main loop; prints the destination it decides, each
# conflict it reports (left unhandled), and how it ended.
cat >autoar.py <<'PY'
import sys
import gi
gi.require_version("GnomeAutoar", "0.1")
from gi.repository import GLib, Gio, GnomeAutoar
extractor = GnomeAutoar.Extractor.new(Gio.File.new_for_path(sys.argv[1]), Gio.File.new_for_path(sys.argv[2]))
extractor.set_output_is_dest(False)
schleife = GLib.MainLoop()
def ende(wie):
    print(wie)
    schleife.quit()
def ziel(_, datei, *rest):
    print("destination", datei.get_basename())
def konflikt(_, datei, *rest):
    print("conflict", datei.get_basename())
    return GnomeAutoar.ConflictAction.UNHANDLED
extractor.connect("decide-destination", ziel)
extractor.connect("conflict", konflikt)
extractor.connect("completed", lambda _: ende("completed"))
extractor.connect("error", lambda _, fehler: ende("error " + fehler.message))
GLib.timeout_add_seconds(60, lambda: ende("timeout"))
extractor.start_async(None)
schleife.run()
PY
autoar() { "$gi_python" autoar.py "$@"; }
autoar_oben() {
  cp quendrel.tar.gz autoar/
  [ "$(autoar autoar/quendrel.tar.gz autoar)" = "$(printf 'destination quendrel\ncompleted')" ] || return 1
  rm autoar/quendrel.tar.gz
  oben autoar
}
pruefen "gnome-autoar extracts quendrel at the top, mode 0755" autoar_oben

# What a second download gives in Files' extractor, for the README. A browser names it
# "quendrel (1).tar.gz": autoar then makes a folder of that name around the member, as the
# member's name is not the archive's. "quendrel.tar.gz" beside a quendrel: autoar reports the
# conflict, and left unhandled it keeps the old file.
zweiter_download() {
  mkdir second && cp quendrel.tar.gz "second/quendrel (1).tar.gz" && echo old >second/quendrel
  [ "$(autoar "second/quendrel (1).tar.gz" second)" = "$(printf 'destination quendrel (1)\ncompleted')" ] || return 1
  [ "$(cat second/quendrel)" = old ] && oben "second/quendrel (1)"
}
pruefen "gnome-autoar: \"quendrel (1).tar.gz\" gives the folder \"quendrel (1)\" holding quendrel" zweiter_download
konflikt() {
  mkdir beside && cp quendrel.tar.gz beside/ && echo old >beside/quendrel
  [ "$(autoar beside/quendrel.tar.gz beside)" = "$(printf 'destination quendrel\nconflict quendrel\ncompleted')" ] || return 1
  [ "$(cat beside/quendrel)" = old ]
}
pruefen "gnome-autoar: quendrel.tar.gz beside a quendrel reports the conflict, keeps the old file" konflikt
ueberschrieben() {  # GNU tar and bsdtar write over a quendrel in the folder
  mkdir -p over && echo old >over/quendrel && tar -xzf quendrel.tar.gz -C over && cmp over/quendrel quendrel
  echo old >over/quendrel && bsdtar -xf quendrel.tar.gz -C over && cmp over/quendrel quendrel
}
pruefen "GNU tar and bsdtar: quendrel.tar.gz beside a quendrel replaces it" ueberschrieben

# --- --show -------------------------------------------------------------------------------------------
zeigt_wie_das_programm() {  # zeigt_wie_das_programm ARCHIVE: exit 0, the program's lines exactly
  "$stempel" --show "$1" >archive.show
  cmp plain.show archive.show
}
pruefen "--show on the archive prints what it prints for the program" zeigt_wie_das_programm quendrel.tar.gz

# Archives made by Python's tarfile and gzip, around the same stamped program.
python3 - quendrel <<'PY'
import gzip, io, sys, tarfile
programm = open(sys.argv[1], "rb").read()
def tar(*mitglieder, format=tarfile.USTAR_FORMAT):
    puffer = io.BytesIO()
    with tarfile.open(fileobj=puffer, mode="w", format=format) as archiv:
        for name, art, rechte in mitglieder:
            info = tarfile.TarInfo(name)
            info.type, info.mode, info.mtime = art, rechte, 1767225600
            inhalt = programm if art == tarfile.REGTYPE else b""
            if art == tarfile.SYMTYPE:
                info.linkname = "elsewhere"
            info.size = len(inhalt)
            archiv.addfile(info, io.BytesIO(inhalt))
    return puffer.getvalue()
def schreiben(name, daten):
    open(name, "wb").write(daten)
eins = tar(("quendrel", tarfile.REGTYPE, 0o755))
schreiben("py-ustar.tar.gz", gzip.compress(eins, compresslevel=0, mtime=0))
schreiben("py-gnu.tar.gz", gzip.compress(tar(("quendrel", tarfile.REGTYPE, 0o755), format=tarfile.GNU_FORMAT), compresslevel=0, mtime=12345))
schreiben("two.tar.gz", gzip.compress(tar(("quendrel", tarfile.REGTYPE, 0o755), ("README", tarfile.REGTYPE, 0o644)), compresslevel=0))
schreiben("dotslash.tar.gz", gzip.compress(tar(("./quendrel", tarfile.REGTYPE, 0o755)), compresslevel=0))
schreiben("folder.tar.gz", gzip.compress(tar(("quendrel-1/quendrel", tarfile.REGTYPE, 0o755)), compresslevel=0))
schreiben("symlink.tar.gz", gzip.compress(tar(("quendrel", tarfile.SYMTYPE, 0o777)), compresslevel=0))
schreiben("fifo.tar.gz", gzip.compress(tar(("quendrel", tarfile.FIFOTYPE, 0o755)), compresslevel=0))
schreiben("mode.tar.gz", gzip.compress(tar(("quendrel", tarfile.REGTYPE, 0o644)), compresslevel=0))
schreiben("compressed.tar.gz", gzip.compress(eins, compresslevel=6, mtime=0))
# The tar stream cut before its end blocks, in a complete gzip file.
schreiben("tarcut.tar.gz", gzip.compress(eins[:512 + len(programm)], compresslevel=0))
ours = open("quendrel.tar.gz", "rb").read()
schreiben("crc.tar.gz", ours[:-8] + bytes([ours[-8] ^ 1]) + ours[-7:])
schreiben("trailing.tar.gz", ours + b"\0")
for name, laenge in (("cut-header.tar.gz", 5), ("cut-middle.tar.gz", len(ours) // 2), ("cut-end.tar.gz", len(ours) - 1)):
    schreiben(name, ours[:laenge])
PY
pruefen "--show accepts Python's ustar archive in stored blocks" zeigt_wie_das_programm py-ustar.tar.gz
pruefen "--show accepts Python's GNU-format archive in stored blocks" zeigt_wie_das_programm py-gnu.tar.gz

abgelehnt() {  # abgelehnt ARCHIVE TEXT: exit 1, the one line "no usable archive: " and TEXT in it
  local status=0
  "$stempel" --show "$1" >refused.out 2>refused.err || status=$?
  [ "$status" = 1 ] || { echo "exit status $status"; cat refused.out refused.err; return 1; }
  [ "$(wc -l <refused.out)" = 1 ] && [ ! -s refused.err ] || { cat refused.out refused.err; return 1; }
  grep -qF "no usable archive: $2" refused.out || { cat refused.out; return 1; }
}
groesse=$(stat -c %s quendrel.tar.gz)
while read -r datei text; do
  pruefen "--show refuses $datei: $text" abgelehnt "$datei" "$text"
done <<EOF
cut-header.tar.gz the file ends at byte 5, within the gzip header
cut-middle.tar.gz the file ends at byte $((groesse / 2)), within
cut-end.tar.gz the file ends at byte $((groesse - 1)), within the gzip trailer
tarcut.tar.gz its tar stream ends at byte $((512 + $(stat -c %s quendrel))), within its two zero end blocks
two.tar.gz it holds more than one member
dotslash.tar.gz its member is named "./quendrel", not "quendrel" at the archive's top
folder.tar.gz its member is named "quendrel-1/quendrel"
symlink.tar.gz its member is a symbolic link, not a regular file
fifo.tar.gz its member is a FIFO, not a regular file
mode.tar.gz its member has mode 0644, not 0755
compressed.tar.gz its deflate stream holds compressed blocks; the tool writes, and reads, stored ones only
crc.tar.gz the CRC-32 of its content is
trailing.tar.gz the file goes on behind its gzip stream, which ends at byte $groesse
EOF

ergebnis
