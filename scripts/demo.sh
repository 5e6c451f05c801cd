#!/usr/bin/env bash
# The whole launcher, end to end, on this machine (run by `make demo` after the build):
#   a local HTTPS server with a self-signed certificate serves a placeholder page at /app; a copy of
#   the launcher stamped with the server's address and the certificate's pin lands in the downloads
#   folder of a Wine prefix of its own; a stand-in browser that starts the host's Chromium is that
#   prefix's default https handler; the downloaded copy is started: the installed message, then the
#   app window with the page, its certificate accepted by the pin alone. A screenshot goes to
#   build/demo/app-window.png, and the two shortcuts it made (in build/demo/logs/Desktop and
#   build/demo/logs/Programs, the prefix's shell folders) are shown as lnkinfo reads them. The
#   pieces are the Chromium test's, in tests/chromium/.
# On a desktop (DISPLAY set and answering, or QUENDREL_DISPLAY naming a display) the window shows
# there, you confirm the message yourself, and the window stays open. Otherwise (or with
# QUENDREL_DISPLAY set empty) all of it runs on a private Xvfb, the message is confirmed for you,
# and everything is stopped at the end.
# Overrides: QUENDREL_LAUNCHER, QUENDREL_STAMP (the built programs), QUENDREL_DEMO (output folder).
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
chromium_wer=demo
. "$wurzel/tests/chromium/gemeinsam.sh"

launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
ziel=${QUENDREL_DEMO:-$wurzel/build/demo}
for programm in "$launcher" "$stempel"; do
  [ -x "$programm" ] || { chromium_sagen "$programm is missing: build first (make)"; exit 1; }
done
chromium_helfer_pruefen
command -v chromium >/dev/null || { chromium_sagen "chromium is missing: scripts/setup.sh installs it"; exit 1; }
command -v lnkinfo >/dev/null || { chromium_sagen "lnkinfo is missing: scripts/setup.sh installs it"; exit 1; }

mkdir -p "$ziel"
ziel=$(cd "$ziel" && pwd)
export WINEPREFIX=$ziel/prefix
rm -rf "$ziel/app-window.png" "$ziel/logs/Desktop" "$ziel/logs/Programs"

if [ -z "${QUENDREL_DISPLAY+gesetzt}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QUENDREL_DISPLAY=$DISPLAY
fi
desktop=""
[ -n "${QUENDREL_DISPLAY:-}" ] && desktop=1
# On a desktop a person reads the message first; headless, the confirmer clicks at once.
sekunden=90
[ -n "$desktop" ] && sekunden=300

aufraeumen() { chromium_server_beenden; }
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

chromium_sagen "certificate and HTTPS server"
chromium_zertifikat "$ziel/tls"
chromium_server_starten "$ziel/tls"
url="https://localhost:$chromium_port"

chromium_heim "$ziel/home"
download="$HOME/Downloads/Quendrel.exe"
chromium_sagen "stamping the launcher for $url: $download"
"$stempel" --url "$url" --pin-from "$ziel/tls/cert.pem" "$launcher" "$download"

protokolle=$ziel/logs
if [ -n "$desktop" ]; then
  export QUENDREL_KEEP_BROWSER=1
  unset QUENDREL_CONFIRM_BOXES
  chromium_sagen "starting Quendrel: confirm the message, then the app window opens"
else
  export QUENDREL_CONFIRM_BOXES=1
  unset QUENDREL_KEEP_BROWSER
  chromium_sagen "starting Quendrel (no screen, on Xvfb)"
fi
status=0
"$wurzel/scripts/mit-wine.sh" "$wurzel/demo/lauf.sh" "$download" "$ziel/tls/events.jsonl" \
  "$sekunden" "$protokolle" "$ziel/app-window.png" >"$ziel/report.json" || status=$?

if [ "$status" -ne 0 ]; then
  chromium_sagen "the page did not report (status $status); logs in $protokolle"
  chromium_protokolle_zeigen "$protokolle/"*.log "$protokolle/boxes.txt" "$ziel/tls/server.log"
  exit 1
fi
[ -f "$protokolle/boxes.txt" ] && sed 's/^/demo: message: /' "$protokolle/boxes.txt" >&2
chromium_sagen "the page reported: $(cat "$ziel/report.json")"
# The link's own fields, as a reader of link files sees them; the list of shell items after them
# only spells out the target once more.
for link in "$protokolle/Desktop/Quendrel.lnk" "$protokolle/Programs/Quendrel.lnk"; do
  if [ -f "$link" ]; then
    chromium_sagen "shortcut $link, as lnkinfo reads it:"
    lnkinfo "$link" | sed -n '/^Link information:/,/^$/p' >&2
  else
    chromium_sagen "no shortcut $link"
  fi
done
chromium_sagen "screenshot: $ziel/app-window.png"
if [ -n "$desktop" ]; then
  chromium_sagen "the app window stays open; close it when you are done (the server has stopped)."
fi
