#!/usr/bin/env bash
# A signed launcher through the real signer and verifier: osslsigncode signs the built Quendrel.exe
# with a code-signing certificate made here, plainly, with another tool's unauthenticated blob, with
# a nested signature and with a timestamp; quendrel-stamp stamps each, and stamps it again;
# osslsigncode must still accept the signature with the right checksum, the certificate table must
# pass the strict check (zertifikate.py), the signature must hold the same bytes but for the
# block's attribute and the lengths around it, --show must read the block back, and the stamped
# copy under Wine must hand its stamped address on. A copy stamped by the older version (the block
# behind the signature) moves into the signature; a damaged certificate table must be refused with
# nothing written.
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
  osslsigncode verify -in "$1" -CAfile cert.pem -TSA-CAfile tsa.pem >"$1.verify" 2>&1 || { cat "$1.verify"; return 1; }
  grep -q "Signature verification: ok" "$1.verify" || { cat "$1.verify"; return 1; }
  ! grep -Eqi "mismatch|invalid PE checksum" "$1.verify" || { grep -i checksum "$1.verify"; return 1; }
}
ungueltig() { ! osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1; }
# verifiziert FILE TEXT: gueltig, and osslsigncode's report names TEXT (a count, a blob, a timestamp)
verifiziert() { gueltig "$1" && grep -qF "$2" "$1.verify" || { cat "$1.verify"; return 1; }; }

zertifikate() { python3 "$wurzel/tools/stamp/tests/zertifikate.py" "$@"; }
streng() { zertifikate streng "$1"; }
nichtStreng() { ! zertifikate streng "$1"; }
# unveraendert STAMPED SIGNED: STAMPED's signature, the block's attribute taken out again, is
# SIGNED's byte for byte
unveraendert() {
  zertifikate ohne-block "$1" >"$1.ohne" && zertifikate blob "$2" >"$2.blob" && cmp "$1.ohne" "$2.blob"
}
# zuletzt FILE: the signature's last identifier is the block's attribute's, as openssl reads it
oid=$(zertifikate oid)
zuletzt() {
  zertifikate blob "$1" | openssl asn1parse -inform DER >"$1.asn1" &&
    grep -a OBJECT "$1.asn1" | tail -n 1 | grep -qF ":$oid"
}

blockAmEnde() {  # blockAmEnde FILE BLOCK: BLOCK ends FILE, with nothing but up to 7 zeros behind it
  [ "$(tail -c $(( ${#2} + 7 )) "$1" | tr -d '\0' | tail -c ${#2}; echo .)" = "$2." ]
}

zeigt() {  # zeigt FILE URL PIN: --show prints exactly this URL and pin, of a launcher without keys
  local erwartet
  erwartet=$(printf 'url: "%s"\npin: "%s"\nservice keys: none' "$2" "$3")
  [ "$("$stempel" --show "$1")" = "$erwartet" ] || { "$stempel" --show "$1"; return 1; }
}

# --- a code-signing certificate of the test's own, and the signed launcher -------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendrel test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
  -keyout key.pem -out cert.pem >/dev/null 2>&1
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendrel test timestamps" \
  -addext "extendedKeyUsage=critical,timeStamping" -addext "keyUsage=critical,digitalSignature" \
  -keyout tsa-key.pem -out tsa.pem >/dev/null 2>&1
signieren() {  # signieren IN OUT [OPTION...]
  local ein=$1 aus=$2; shift 2
  osslsigncode sign -certs cert.pem -key key.pem -n Quendrel -h sha256 "$@" \
    -in "$ein" -out "$aus" >>sign.log 2>&1 || { cat sign.log >&2; exit 1; }
}
signieren "$launcher" signiert.exe
pruefen "osslsigncode signs the launcher and accepts its signature" gueltig signiert.exe
pruefen "the signed launcher passes the strict check" streng signiert.exe

pin=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=
url=https://chat.example.org
"$stempel" --url "$url" --pin "$pin" signiert.exe gestempelt.exe
pruefen "the stamped signed launcher still verifies, checksum included" gueltig gestempelt.exe
pruefen "--show reads URL and pin back" zeigt gestempelt.exe "$url" "$pin"
block=$(printf '\n#QAVR-ZIEL#{"pin":"%s","url":"%s"}#QAVR-ENDE#\n.' "$pin" "$url")
block=${block%.}
pruefen "the block is the file's last bytes but for at most 7 zeros of alignment" blockAmEnde gestempelt.exe "$block"
pruefen "stamped: passes the strict check" streng gestempelt.exe
pruefen "stamped: the signature as it was, but for the block's attribute and the lengths around it" \
  unveraendert gestempelt.exe signiert.exe
pruefen "stamped: the block's attribute is the signature's last, under the project's OID" zuletzt gestempelt.exe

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
pruefen "re-stamped: passes the strict check" streng lang.exe
pruefen "re-stamped: the signature as it was, but for the block's attribute" unveraendert lang.exe signiert.exe

# --- signatures with unsigned attributes of their own: each kept, the block's attribute behind them.
# By DER's order of a SET OF (by encoding) the shorter attribute of the block would come before the
# blob's, so these signatures are BER, which the verifier must accept.
osslsigncode add -addUnauthenticatedBlob -in signiert.exe -out blob.exe >>sign.log 2>&1
signieren signiert.exe verschachtelt.exe -nest
osslsigncode add -TSA-certs tsa.pem -TSA-key tsa-key.pem -in signiert.exe -out zeit.exe >>sign.log 2>&1
merkmal_blob="Unauthenticated Data Blob length: 1024 bytes"
merkmal_verschachtelt="Number of verified signatures: 2"
merkmal_zeit="Timestamp Server Signature verification: ok"
for art in blob verschachtelt zeit; do
  merkmal_name=merkmal_$art
  merkmal=${!merkmal_name}
  pruefen "$art: osslsigncode accepts it ($merkmal)" verifiziert $art.exe "$merkmal"
  "$stempel" --url "$url" --pin "$pin" $art.exe $art-1.exe
  "$stempel" --url "$kurz" $art-1.exe $art-2.exe
  for n in 1 2; do
    pruefen "$art, stamped ($n): still verifies ($merkmal)" verifiziert $art-$n.exe "$merkmal"
    pruefen "$art, stamped ($n): passes the strict check" streng $art-$n.exe
    pruefen "$art, stamped ($n): the signature as it was, but for the block's attribute" \
      unveraendert $art-$n.exe $art.exe
    pruefen "$art, stamped ($n): the block's attribute is the last" zuletzt $art-$n.exe
  done
  pruefen "$art, stamped: --show" zeigt $art-1.exe "$url" "$pin"
  pruefen "$art, re-stamped: --show" zeigt $art-2.exe "$kurz" ""
done

# --- signed after stamping: osslsigncode encodes the signature anew, the nested signature behind
# the block's attribute; stamping again puts the attribute last once more
signieren gestempelt.exe umkodiert.exe -nest
"$stempel" --url "$lang" --pin "$pin" umkodiert.exe umkodiert-neu.exe
pruefen "nested after stamping, stamped again: verifies, both signatures" verifiziert umkodiert-neu.exe "$merkmal_verschachtelt"
pruefen "nested after stamping, stamped again: passes the strict check" streng umkodiert-neu.exe
pruefen "nested after stamping, stamped again: the block's attribute is the last" zuletzt umkodiert-neu.exe
pruefen "nested after stamping, stamped again: --show" zeigt umkodiert-neu.exe "$lang" "$pin"

# --- stamped by the older version, the block behind the signature: moved into it
zertifikate alter-ort signiert.exe "$block" alt.exe
pruefen "the older placement fails the strict check" nichtStreng alt.exe
pruefen "the older placement: --show reads it" zeigt alt.exe "$url" "$pin"
"$stempel" --url "$kurz" alt.exe alt-neu.exe
pruefen "the older placement, stamped again: verifies" gueltig alt-neu.exe
pruefen "the older placement, stamped again: passes the strict check" streng alt-neu.exe
pruefen "the older placement, stamped again: the same bytes as stamping the signed original" cmp alt-neu.exe kurz-direkt.exe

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
cp umkodiert-neu.exe "$installiert/Quendrel.exe"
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
pruefen "under Wine the stamped launcher with two signatures hands on its stamped app address" uebergeben "$lang/app"
[ -s record.jsonl ] || { echo "signiert_test: nothing recorded; wine.log:" >&2; tail -n 20 wine.log >&2; }

ergebnis
