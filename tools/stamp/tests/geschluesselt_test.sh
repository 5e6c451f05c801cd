#!/usr/bin/env bash
# Launchers built with the download service's key, end to end. A P-256 key made here goes into a
# keyed build of each launcher (build/keyed-windows, build/keyed-linux: only the targets Quendrel
# and quendrel); osslsigncode signs the keyed Quendrel.exe with a code-signing certificate made here.
# Stamped by the service (--sign-key) the copy verifies, and openssl verifies its signature over
# the bytes --print-message writes. The tool refuses to re-stamp it without the key; what an older
# tool or a hand writes into it (another address and pin, with no signature or with the genuine
# one kept) still has a valid code signature. Then, under Wine (tests/e2e/geschluesselt.cpp) and
# natively (tests/linux-e2e/geschluesselt.cpp), the service's copy installs and opens, the
# re-stamped ones show the warning and do nothing else, and today's launcher without keys reads a
# signed block.
#   tools/stamp/tests/geschluesselt_test.sh    (run by `make test-signed`)
# Overrides: QUENDREL_STAMP, QUENDREL_LAUNCHER, QUENDREL_LINUX_LAUNCHER (the built programs);
# QUENDREL_KEEP=1 keeps the work folder.
set -eu
wurzel=$(cd "$(dirname "$0")/../../.." && pwd)
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
linux_launcher=${QUENDREL_LINUX_LAUNCHER:-$wurzel/build/linux/quendrel}
wine_faelle=$wurzel/build/windows/tests/e2e/e2e-geschluesselt.exe
linux_faelle=$wurzel/build/linux/tests/linux-e2e/linux-e2e-geschluesselt
for programm in "$stempel" "$launcher" "$linux_launcher" "$wine_faelle" "$linux_faelle" \
                "$(command -v osslsigncode || echo osslsigncode)"; do
  [ -x "$programm" ] || { echo "geschluesselt_test: $programm is missing (make; scripts/setup.sh)" >&2; exit 1; }
done
unset QUENDREL_DISPLAY  # a test never takes over the user's screen

testname=geschluesselt
. "$wurzel/tools/stamp/tests/skript.sh"

# The addresses, written out in the case programs too.
url=https://chat.example.org
pin=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=
fremd=https://phish.example
fremder_pin=2jmj7l5rSw0yVb/vlWAYkK/YBwkAAAAAAAAAAAAAAAA=
tabelle() { python3 "$wurzel/tools/stamp/tests/schluesseltabelle.py" "$@"; }

# --- the service's key, and the keyed builds -----------------------------------------------------------
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out dienst.pem 2>/dev/null
openssl pkey -in dienst.pem -pubout -out dienst.pub
openssl pkey -in dienst.pem -pubout -outform DER -out dienst.der
fingerabdruck=$(sha256sum dienst.der | cut -c1-16)
bauen() {  # bauen PRESET TARGET: the keyed build of TARGET alone, in build/keyed-PRESET
  (cd "$wurzel" && cmake --preset "$1" -B "build/keyed-$1" -DQUENDREL_SERVICE_KEYS="$arbeit/dienst.der") \
    >"bau-$1.log" 2>&1 && cmake --build "$wurzel/build/keyed-$1" --target "$2" -j "$(nproc)" >>"bau-$1.log" 2>&1 ||
    { tail -n 30 "bau-$1.log" >&2; echo "geschluesselt_test: the keyed $1 build failed" >&2; exit 1; }
}
bauen windows Quendrel
bauen linux quendrel
geschluesselt=$wurzel/build/keyed-windows/Quendrel.exe
geschluesselt_linux=$wurzel/build/keyed-linux/quendrel

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendrel test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
  -keyout code.pem -out code-cert.pem >/dev/null 2>&1
signieren() {  # signieren IN OUT
  osslsigncode sign -certs code-cert.pem -key code.pem -n Quendrel -h sha256 -in "$1" -out "$2" \
    >>sign.log 2>&1 || { cat sign.log >&2; exit 1; }
}
gueltig() {  # osslsigncode accepts the code signature, with the checksum in the file
  osslsigncode verify -in "$1" -CAfile code-cert.pem >"$1.verify" 2>&1 || { cat "$1.verify"; return 1; }
  grep -q "Signature verification: ok" "$1.verify" && ! grep -Eqi "mismatch|invalid PE checksum" "$1.verify" ||
    { cat "$1.verify"; return 1; }
}
signieren "$geschluesselt" geschluesselt.exe
signieren "$launcher" heute-signiert.exe

zeigt() {  # zeigt FILE STATUS TEXT: --show prints TEXT (printf form) and exits with STATUS
  local status=0 erwartet
  "$stempel" --show "$1" >"$1.show" || status=$?
  erwartet=$(printf "$3")
  [ "$status" = "$2" ] && [ "$(cat "$1.show")" = "$erwartet" ] || { echo "status $status"; cat "$1.show"; return 1; }
}
# The signature in FILE's block (each one differs: ECDSA signs with a fresh random number).
sigVon() { "$stempel" --show "$1" | sed -n 's/^sig: "\(.*\)"$/\1/p'; }

# --- stamped by the service --------------------------------------------------------------------------
mkdir -p windows linux
"$stempel" --url "$url" --pin "$pin" --sign-key dienst.pem geschluesselt.exe windows/dienst.exe
pruefen "stamped by the service: the code signature verifies" gueltig windows/dienst.exe
pruefen "stamped by the service: passes the strict check" python3 "$wurzel/tools/stamp/tests/zertifikate.py" streng windows/dienst.exe
echt=$(sigVon windows/dienst.exe)
pruefen "stamped by the service: --show names the key the block verifies under" zeigt windows/dienst.exe 0 \
  "url: \"$url\"\npin: \"$pin\"\nsig: \"$echt\"\nservice keys: slot 1 ($fingerabdruck)\nsignature: verifies under slot 1 ($fingerabdruck)"
# openssl, on the bytes --print-message writes, with the signature turned into DER by code of its own
opensslPrueft() {  # opensslPrueft SIG URL PIN
  "$stempel" --url "$2" --pin "$3" --print-message >nachricht.bin &&
    python3 -c '
import base64, sys
rs = base64.b64decode(sys.argv[1], validate=True)
def zahl(b):
    b = b.lstrip(b"\0") or b"\0"
    b = b"\0" + b if b[0] & 0x80 else b
    return bytes([2, len(b)]) + b
inhalt = zahl(rs[:32]) + zahl(rs[32:])
sys.stdout.buffer.write(bytes([0x30, len(inhalt)]) + inhalt)' "$1" >signatur.der &&
    openssl dgst -sha256 -verify dienst.pub -signature signatur.der nachricht.bin
}
pruefen "openssl verifies the service's signature over the printed message" opensslPrueft "$echt" "$url" "$pin"
opensslVerwirft() { ! opensslPrueft "$@"; }
pruefen "openssl refuses it over another address" opensslVerwirft "$echt" "$fremd" "$pin"
pruefen "openssl refuses it over another pin" opensslVerwirft "$echt" "$url" "$fremder_pin"

# --- the tool does not re-stamp it without the key -------------------------------------------------------
verweigert() {  # verweigert MESSAGE OPTION...: exit status 2 with MESSAGE, nothing written
  local meldung=$1 status=0; shift
  "$stempel" --url "$fremd" --pin "$fremder_pin" "$@" windows/dienst.exe umgestempelt.exe 2>verweigert.err || status=$?
  [ "$status" = 2 ] && grep -qF "$meldung" verweigert.err && [ ! -e umgestempelt.exe ] || { echo "status $status"; cat verweigert.err; return 1; }
}
pruefen "re-stamping without a signature is refused" verweigert "would refuse a block without a signature"
pruefen "re-stamping with the genuine signature is refused" verweigert "verifies under none of them" --signature "$echt"

# --- what an older tool or a hand writes: the tool's work on a copy whose slots are empty, the slots
# put back (and the checksum made anew) afterwards
umstempeln() {  # umstempeln KEYED OUT OPTION...: OUT is KEYED re-stamped without regard to its keys
  local von=$1 aus=$2; shift 2
  tabelle leeren "$von" leer.tmp && "$stempel" --url "$fremd" --pin "$fremder_pin" "$@" leer.tmp umgestempelt.tmp &&
    tabelle zurueck "$von" umgestempelt.tmp "$aus" && rm -f leer.tmp umgestempelt.tmp
}
keine="url: \"$fremd\"\npin: \"$fremder_pin\"\nservice keys: slot 1 ($fingerabdruck)\nsignature: none: the launcher passes the block over and looks for a signed server.json; without one it shows its warning and opens nothing"
keiner() {  # keiner SIG: what --show says of a re-stamped copy that kept the signature SIG
  echo "url: \"$fremd\"\npin: \"$fremder_pin\"\nsig: \"$1\"\nservice keys: slot 1 ($fingerabdruck)\nsignature: verifies under none of its keys: the launcher passes the block over and looks for a signed server.json; without one it shows its warning and opens nothing"
}
umstempeln windows/dienst.exe windows/ohne-sig.exe
umstempeln windows/dienst.exe windows/echte-sig.exe --signature "$echt"
for art in ohne-sig echte-sig; do
  pruefen "re-stamped ($art): the code signature still verifies" gueltig windows/$art.exe
  pruefen "re-stamped ($art): passes the strict check" python3 "$wurzel/tools/stamp/tests/zertifikate.py" streng windows/$art.exe
done
pruefen "re-stamped without a signature: --show says the launcher refuses it" zeigt windows/ohne-sig.exe 1 "$keine"
pruefen "re-stamped with the genuine signature: --show says no key verifies it" zeigt windows/echte-sig.exe 1 "$(keiner "$echt")"

# --- today's launcher, without keys, takes a signed block --------------------------------------------------
"$stempel" --url "$url" --pin "$pin" --sign-key dienst.pem heute-signiert.exe windows/heute.exe
pruefen "today's launcher with a signed block: verifies" gueltig windows/heute.exe
pruefen "today's launcher with a signed block: --show" zeigt windows/heute.exe 0 \
  "url: \"$url\"\npin: \"$pin\"\nsig: \"$(sigVon windows/heute.exe)\"\nservice keys: none\nsignature: not checked, a launcher without service keys ignores it"

# --- the same for Linux ---------------------------------------------------------------------------------------
"$stempel" --url "$url" --pin "$pin" --sign-key dienst.pem "$geschluesselt_linux" linux/dienst
echt=$(sigVon linux/dienst)
pruefen "Linux, stamped by the service: --show" zeigt linux/dienst 0 \
  "url: \"$url\"\npin: \"$pin\"\nsig: \"$echt\"\nservice keys: slot 1 ($fingerabdruck)\nsignature: verifies under slot 1 ($fingerabdruck)"
pruefen "Linux, stamped by the service: openssl verifies the signature" opensslPrueft "$echt" "$url" "$pin"
umstempeln linux/dienst linux/ohne-sig
umstempeln linux/dienst linux/echte-sig --signature "$echt"
pruefen "Linux, re-stamped without a signature: --show" zeigt linux/ohne-sig 1 "$keine"
pruefen "Linux, re-stamped with the genuine signature: --show" zeigt linux/echte-sig 1 "$(keiner "$echt")"
"$stempel" --url "$url" --pin "$pin" --sign-key dienst.pem "$linux_launcher" linux/heute

# --- run: under Wine, and natively ------------------------------------------------------------------------------
faelle() {  # faelle NAME COMMAND...: the case program passes; its output in NAME.log
  local name=$1; shift
  "$@" >"$name.log" 2>&1 </dev/null || { tail -n 40 "$name.log"; return 1; }
  ! grep -q "SKIPPED" "$name.log" || { cat "$name.log"; return 1; }
}
pruefen "under Wine: the service's copy opens, the re-stamped ones warn and do nothing, today's reads a signed block" \
  faelle wine env QUENDREL_KEYED_FILES="$arbeit/windows" "$wurzel/scripts/mit-wine.sh" wine "$wine_faelle"
pruefen "on Linux: the same" faelle linux env QUENDREL_KEYED_FILES="$arbeit/linux" "$linux_faelle"

ergebnis
