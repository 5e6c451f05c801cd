#!/usr/bin/env bash
# The keyed Linux launcher run for real, in a scratch home with a PATH of recording stand-ins
# (zenity, xdg-open): a block the service signed, with either key, opens and installs; the same
# download re-stamped with another address and pin (keeping the genuine sig, or with none) shows
# the warning and opens and installs nothing; the release launcher opens a signed block as any.
# The blocks are bloecke.sh's.
#   linux_lauf.sh KEYED RELEASE ARBEITSORDNER   (ARBEITSORDNER holds the blocks in bloecke/)
set -u
export LC_ALL=C
geschluesselt=$(realpath "$1")
release=$(realpath "$2")
arbeit=$(realpath "$3")
fehler=0
url=https://chat.example:8443
warnung="Die Serveradresse dieser Quendrel-Datei ist nicht vom Quendrel-Dienst bestätigt. Quendrel öffnet sie deshalb nicht.

Lade Quendrel bitte noch einmal von der Seite deines Servers herunter."

falsch() {
  echo "keyed-build: $*" >&2
  fehler=1
}

stempeln() {  # LAUNCHER OUT BLOCK
  cat "$1" "$arbeit/bloecke/$3" >"$2" && chmod 755 "$2"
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

b=$arbeit/lauf-bilder && rm -rf "$b" && mkdir -p "$b"
stempeln "$geschluesselt" "$b/signiert" signiert
oeffnet signed "$b/signiert"
stempeln "$geschluesselt" "$b/zweiter" zweiter
oeffnet second-key "$b/zweiter"
stempeln "$geschluesselt" "$b/umgestempelt" umgestempelt
abgewiesen restamped-keeping-sig "$b/umgestempelt"
stempeln "$geschluesselt" "$b/ohne" ohne
abgewiesen restamped-without-sig "$b/ohne"
stempeln "$release" "$b/release" signiert
oeffnet release-reads-signed "$b/release"

[ "$fehler" = 0 ] && echo "keyed-build: ok: the keyed launcher opens what the service signed, and nothing else"
exit "$fehler"
