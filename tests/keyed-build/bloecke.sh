#!/usr/bin/env bash
# Tail blocks as the stamping tool writes them (a line break, the markers around the JSON, a line
# break), for the keyed launchers' runs: signed by OpenSSL with the keys ARBEITSORDNER/a.pem and
# b.pem, re-stamped, and unsigned. One file each in ARBEITSORDNER/bloecke.
#   bloecke.sh ARBEITSORDNER
set -u
export LC_ALL=C
arbeit=$1
url=https://chat.example:8443
pin=sha256/q1u2e3n4d5r6e7l8AAAAAAAAAAAAAAAAAAAAAAAAAAA=

# The signed message: "QUENDREL-ZIEL-1", a zero byte, then URL and pin, each after its length as
# four bytes little-endian.
laenge() {
  local n=${#1}
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))\\x00\\x00"
}
nachricht() {
  printf 'QUENDREL-ZIEL-1\0'
  laenge "$1"
  printf '%s' "$1"
  laenge "$2"
  printf '%s' "$2"
}
# r and s of OpenSSL's DER signature, 32 bytes each, in padded Base64.
signieren() {  # KEY URL PIN
  nachricht "$2" "$3" | openssl dgst -sha256 -sign "$1" -out "$arbeit/sig.der" || return 1
  openssl asn1parse -inform DER -in "$arbeit/sig.der" | sed -n 's/.*INTEGER *://p' |
    while read -r zahl; do printf '%064s' "$zahl" | tr ' ' 0; done | xxd -r -p | base64 -w0
}
block() {  # NAME JSON
  printf '\n#QAVR-ZIEL#%s#QAVR-ENDE#\n' "$2" >"$arbeit/bloecke/$1"
}

mkdir -p "$arbeit/bloecke" || exit 1
sig=$(signieren "$arbeit/a.pem" "$url" "$pin") && zweite=$(signieren "$arbeit/b.pem" "$url" "$pin") &&
  [ ${#sig} = 88 ] && [ ${#zweite} = 88 ] || { echo "keyed-build: openssl cannot sign" >&2; exit 1; }
block signiert "{\"pin\":\"$pin\",\"sig\":\"$sig\",\"url\":\"$url\"}"
block zweiter "{\"pin\":\"$pin\",\"sig\":\"$zweite\",\"url\":\"$url\"}"
# Re-stamped by hand or by an older tool: another address and pin, the genuine sig kept or none.
block umgestempelt "{\"pin\":\"sha256/other=\",\"sig\":\"$sig\",\"url\":\"https://phish.example\"}"
block ohne "{\"pin\":\"sha256/other=\",\"url\":\"https://phish.example\"}"
