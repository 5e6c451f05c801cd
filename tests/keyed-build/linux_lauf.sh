#!/usr/bin/env bash
# The keyed Linux launcher run for real, in a scratch home with a PATH of recording stand-ins
# (zenity, xdg-open): a block the service signed, with either key, opens and installs; the same
# download re-stamped with another address and pin (keeping the genuine sig, or with none) shows
# the warning and opens and installs nothing; the release launcher opens a signed block as any.
# Blocks are written as the stamping tool writes them, signatures made here by OpenSSL.
#   linux_lauf.sh KEYED RELEASE ARBEITSORDNER   (ARBEITSORDNER holds a.pem and b.pem)
set -u
export LC_ALL=C
geschluesselt=$(realpath "$1")
release=$(realpath "$2")
arbeit=$(realpath "$3")
fehler=0
url=https://chat.example:8443
pin=sha256/q1u2e3n4d5r6e7l8AAAAAAAAAAAAAAAAAAAAAAAAAAA=
warnung="Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt. Quendrel öffnet sie deshalb nicht.

Lade Quendrel bitte noch einmal von der Seite deines Servers herunter."

falsch() {
  echo "keyed-build: $*" >&2
  fehler=1
}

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
  nachricht "$2" "$3" | openssl dgst -sha256 -sign "$1" -out "$arbeit/sig.der" &&
    openssl asn1parse -inform DER -in "$arbeit/sig.der" |
    sed -n 's/.*INTEGER *://p' |
      while read -r zahl; do printf '%064s' "$zahl" | tr ' ' 0; done | xxd -r -p | base64 -w0
}

stempeln() {  # LAUNCHER OUT JSON
  { cat "$1"; printf '\n#QAVR-ZIEL#%s#QAVR-ENDE#\n' "$3"; } >"$2" && chmod 755 "$2"
}

# One run: the launcher in a home of its own; echoes what the stand-ins recorded.
laufen() {  # NAME LAUNCHER
  local fall=$arbeit/lauf/$1
  rm -rf "$fall" && mkdir -p "$fall/home/Downloads" "$fall/bin" || return 1
  for programm in zenity xdg-open; do
    printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s/aufnahme"\n' "$programm" "$fall" >"$fall/bin/$programm"
    chmod 755 "$fall/bin/$programm"
  done
  cp "$2" "$fall/home/Downloads/quendrel"
  (cd "$fall/home/Downloads" && env -i HOME="$fall/home" PATH="$fall/bin" DISPLAY=:0 \
    XDG_CONFIG_HOME="$fall/home/.config" XDG_DATA_HOME="$fall/home/.local/share" \
    ./quendrel </dev/null >"$fall/ausgabe" 2>&1)
  # xdg-open runs in a session of its own and may write after the launcher has ended.
  for _ in $(seq 50); do grep -q '^xdg-open' "$fall/aufnahme" 2>/dev/null && break; sleep 0.1; done
}

oeffnet() {  # NAME LAUNCHER
  laufen "$1" "$2"
  local fall=$arbeit/lauf/$1
  grep -qxF "xdg-open $url/app" "$fall/aufnahme" 2>/dev/null ||
    falsch "$1: $url/app did not open: $(cat "$fall/aufnahme" "$fall/ausgabe" 2>/dev/null)"
  [ -x "$fall/home/.local/share/quendrel/quendrel" ] || falsch "$1: nothing was installed"
}

abgewiesen() {  # NAME LAUNCHER
  laufen "$1" "$2"
  local fall=$arbeit/lauf/$1
  [ "$(cat "$fall/aufnahme" 2>/dev/null)" = "zenity --warning --no-markup --title=Quendrel --text=$warnung" ] ||
    falsch "$1: not the warning alone: $(cat "$fall/aufnahme" "$fall/ausgabe" 2>/dev/null)"
  [ ! -e "$fall/home/.local" ] && [ ! -e "$fall/home/.config" ] ||
    falsch "$1: it wrote $(cd "$fall/home" && find .local .config 2>/dev/null | head -n 3)"
}

sig=$(signieren "$arbeit/a.pem" "$url" "$pin") && [ ${#sig} = 88 ] ||
  { echo "keyed-build: openssl cannot sign" >&2; exit 1; }
zweite=$(signieren "$arbeit/b.pem" "$url" "$pin") || { echo "keyed-build: openssl cannot sign" >&2; exit 1; }
b=$arbeit/lauf-bilder && rm -rf "$b" && mkdir -p "$b"

stempeln "$geschluesselt" "$b/signiert" "{\"pin\":\"$pin\",\"sig\":\"$sig\",\"url\":\"$url\"}"
oeffnet signed "$b/signiert"
stempeln "$geschluesselt" "$b/zweiter" "{\"pin\":\"$pin\",\"sig\":\"$zweite\",\"url\":\"$url\"}"
oeffnet second-key "$b/zweiter"
stempeln "$geschluesselt" "$b/umgestempelt" \
  "{\"pin\":\"sha256/other=\",\"sig\":\"$sig\",\"url\":\"https://phish.example\"}"
abgewiesen restamped-keeping-sig "$b/umgestempelt"
stempeln "$geschluesselt" "$b/ohne" "{\"pin\":\"sha256/other=\",\"url\":\"https://phish.example\"}"
abgewiesen restamped-without-sig "$b/ohne"
stempeln "$release" "$b/release" "{\"pin\":\"$pin\",\"sig\":\"$sig\",\"url\":\"$url\"}"
oeffnet release-reads-signed "$b/release"

[ "$fehler" = 0 ] && echo "keyed-build: ok: the keyed launcher opens what the service signed, and nothing else"
exit "$fehler"
