#!/usr/bin/env bash
# A signed launcher through the real signer and verifier: osslsigncode signs the built Quendrel.exe
# with a code-signing certificate made here; quendrel-stamp stamps it, and stamps it again;
# osslsigncode must still accept the signature with the right checksum, --show must read the block
# back, and the stamped copy under Wine must hand its stamped address on. A damaged certificate
# table must be refused with nothing written.
#   tools/stamp/tests/signiert_test.sh        (run by `make test`)
# Overrides: QUENDREL_LAUNCHER, QUENDREL_STAMP, QUENDREL_RECORDER (the built programs);
# QUENDREL_KEEP=1 keeps the work folder.
set -eu
wurzel=$(cd "$(dirname "$0")/../../.." && pwd)
launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
aufnehmer=${QUENDREL_RECORDER:-$wurzel/build/windows/tests/e2e/aufnehmer.exe}
for programm in "$launcher" "$stempel" "$aufnehmer" "$(command -v osslsigncode || echo osslsigncode)"; do
  [ -x "$programm" ] || { echo "signiert_test: $programm is missing (make; scripts/setup.sh)" >&2; exit 1; }
done
unset QUENDREL_DISPLAY  # a test never takes over the user's screen

testname=signiert
. "$wurzel/tools/stamp/tests/skript.sh"

# osslsigncode verify passes with the test certificate as the trust anchor, and the checksum it
# computes is the one in the file (it only warns about a wrong one, so that is checked here).
gueltig() {
  osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1 || { cat "$1.verify"; return 1; }
  grep -q "Signature verification: ok" "$1.verify" || { cat "$1.verify"; return 1; }
  ! grep -Eqi "mismatch|invalid PE checksum" "$1.verify" || { grep -i checksum "$1.verify"; return 1; }
}
ungueltig() { ! osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1; }

zeigt() {  # zeigt FILE URL PIN: --show prints exactly this URL and pin
  local erwartet
  erwartet=$(printf 'url: "%s"\npin: "%s"' "$2" "$3")
  [ "$("$stempel" --show "$1")" = "$erwartet" ] || { "$stempel" --show "$1"; return 1; }
}

# --- a code-signing certificate of the test's own, and the signed launcher -------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendrel test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
  -keyout key.pem -out cert.pem >/dev/null 2>&1
osslsigncode sign -certs cert.pem -key key.pem -n Quendrel -h sha256 \
  -in "$launcher" -out signiert.exe >sign.log 2>&1 || { cat sign.log >&2; exit 1; }
pruefen "osslsigncode signs the launcher and accepts its signature" gueltig signiert.exe

pin=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=
url=https://chat.example.org
"$stempel" --url "$url" --pin "$pin" signiert.exe gestempelt.exe
pruefen "the stamped signed launcher still verifies, checksum included" gueltig gestempelt.exe
pruefen "--show reads URL and pin back" zeigt gestempelt.exe "$url" "$pin"
block=$(printf '\n#QAVR-ZIEL#{"pin":"%s","url":"%s"}#QAVR-ENDE#\n.' "$pin" "$url")
block=${block%.}
pruefen "the block is the file's last bytes" test "$(tail -c ${#block} gestempelt.exe; echo .)" = "$block."

# --- re-stamping replaces the block, shrinking and growing the entry --------------------------------
kurz=https://k.example lang=https://lang.example.org/ein/recht/langer/pfad/fuer/den/test
"$stempel" --url "$kurz" gestempelt.exe kurz.exe
"$stempel" --url "$kurz" signiert.exe kurz-direkt.exe
pruefen "re-stamped with a shorter block: verifies" gueltig kurz.exe
pruefen "re-stamped with a shorter block: --show" zeigt kurz.exe "$kurz" ""
pruefen "re-stamped: the same bytes as stamping the signed original" cmp kurz.exe kurz-direkt.exe
cp kurz.exe lang.exe
"$stempel" --url "$lang" --pin "$pin" lang.exe lang.exe
pruefen "re-stamped in place with a longer block: verifies" gueltig lang.exe
pruefen "re-stamped in place with a longer block: --show" zeigt lang.exe "$lang" "$pin"
pruefen "the longer block took the shorter one's place" bash -c "! grep -qaF '\"url\":\"$kurz\"' lang.exe"

# --- the control: appended behind the signature, the block would break it ---------------------------
{ cat signiert.exe; printf '\n#QAVR-ZIEL#{"pin":"","url":"%s"}#QAVR-ENDE#\n' "$url"; } >angehaengt.exe
pruefen "a block appended behind the certificate table breaks the signature" ungueltig angehaengt.exe
pruefen "and stamping such a file is refused, nothing written" \
  bash -c "! '$stempel' --url '$url' angehaengt.exe aus.exe 2>angehaengt.err && [ ! -e aus.exe ] &&
           grep -q 'not at the end of the file' angehaengt.err"

# --- a damaged certificate table: refused, nothing written -------------------------------------------
python3 - signiert.exe kaputt.exe <<'EOF'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
pe = struct.unpack_from("<I", b, 0x3C)[0]
tabelle = struct.unpack_from("<I", b, pe + 24 + 112 + 32)[0]   # PE32+ security directory
struct.pack_into("<I", b, tabelle, struct.unpack_from("<I", b, tabelle)[0] + 8)  # entry overruns
open(sys.argv[2], "wb").write(b)
EOF
cp kaputt.exe kaputt-vorher.exe
pruefen "a damaged certificate table is refused with a message naming it" \
  bash -c "! '$stempel' --url '$url' kaputt.exe kaputt-aus.exe 2>kaputt.err && grep -q 'damaged certificate table' kaputt.err"
pruefen "nothing written: no OUT, no temporary file" \
  bash -c "[ ! -e kaputt-aus.exe ] && [ -z \"\$(ls -A | grep quendrel-stamp)\" ]"
pruefen "nothing written: stamping in place leaves the file as it was" \
  bash -c "! '$stempel' --url '$url' kaputt.exe kaputt.exe 2>/dev/null && cmp kaputt.exe kaputt-vorher.exe"

# --- under Wine: the stamped signed copy opens its stamped address -----------------------------------
# The copy lies at its installed place, so the run goes straight to the browser stage; with no
# browser in a fresh prefix it hands the app address to rundll32, here the recording stand-in of
# the end-to-end tests, first on PATH.
mkdir -p bin
cp "$aufnehmer" bin/rundll32.exe
export WINEPREFIX=$arbeit/prefix
"$wurzel/scripts/mit-wine.sh" true >wine-anfang.log 2>&1
benutzer=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installiert="$benutzer/AppData/Local/Quendrel"
mkdir -p "$installiert"
cp lang.exe "$installiert/Quendrel.exe"
# The launcher does not wait for rundll32, and the wineserver ends with mit-wine.sh: the wait for
# the stand-in's record belongs inside, and so does Wine's spelling of the paths it is given.
"$wurzel/scripts/mit-wine.sh" bash -c '
  export WINEPATH QUENDREL_RECORD_FILE
  WINEPATH=$(winepath -w "$2/bin" 2>/dev/null)
  QUENDREL_RECORD_FILE=$(winepath -w "$2/record.jsonl" 2>/dev/null)
  timeout 120 wine "$1" </dev/null >wine.log 2>&1 || echo "signiert_test: the launcher under Wine ended with status $?" >&2
  for _ in $(seq 150); do [ -s record.jsonl ] && break; sleep 0.2; done' _ "$installiert/Quendrel.exe" "$arbeit"

# uebergeben ADDRESS: the one start recorded received exactly the URL handler and ADDRESS, as its
# C run-time parsed the command line.
uebergeben() {
  python3 -c '
import json, sys
starts = [json.loads(zeile) for zeile in open("record.jsonl", encoding="ascii") if zeile.strip()]
argumente = [start["argv"][1:] for start in starts]
print("recorded:", argumente)
sys.exit(argumente != [["url.dll,FileProtocolHandler", sys.argv[1]]])' "$1"
}
pruefen "under Wine the stamped signed launcher hands on its stamped app address" uebergeben "$lang/app"
[ -s record.jsonl ] || { echo "signiert_test: nothing recorded; wine.log:" >&2; tail -n 20 wine.log >&2; }

ergebnis
