#!/usr/bin/env bash
# The whole launcher, end to end, on this machine (run by `make demo` after the build):
#   a local HTTPS server with a self-signed certificate serves a placeholder page at /app; a copy of
#   the launcher stamped with the server's address and the certificate's pin lands in the downloads
#   folder of a Wine prefix of its own; a stand-in browser that starts the host's Chromium is that
#   prefix's default https handler; the downloaded copy is started: the installed message, then the
#   app window with the page, its certificate accepted by the pin alone. A screenshot goes to
#   build/demo/app-window.png, and the two shortcuts it made (in the prefix's shell folders
#   logs/Desktop and logs/Programs, copied to build/demo/logs) are shown as lnkinfo reads them.
#   The pieces are the Chromium test's, in tests/chromium/.
# The run is a user's who is not root, as on a desktop: the current user, or as root the tests'
# own account, whose home, prefix, certificate and work folder lie in a scratch folder it owns. So
# the browser keeps its sandbox and the screenshot shows what a user sees.
# On a desktop (DISPLAY set and answering, or QUENDREL_DISPLAY naming a display) the window shows
# there, you confirm the message yourself, and the window stays open (and so does the scratch
# folder, whose path it prints). Otherwise (or with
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
rm -rf "$ziel/app-window.png" "$ziel/logs"

if [ -z "${QUENDREL_DISPLAY+gesetzt}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QUENDREL_DISPLAY=$DISPLAY
fi
desktop=""
[ -n "${QUENDREL_DISPLAY:-}" ] && desktop=1
# On a desktop a person reads the message first; headless, the confirmer clicks at once.
sekunden=90
[ -n "$desktop" ] && sekunden=300

arbeit=$(mktemp -d /tmp/quendrel-demo.XXXXXX)
chromium_tmp "$arbeit"
cd "$arbeit"
export WINEPREFIX=$arbeit/prefix
behalten=""
aufraeumen() {
  chromium_server_beenden
  if [ -n "$behalten" ]; then chromium_sagen "the run's home, prefix and logs stay in $arbeit"
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

chromium_konto_vorbereiten "$arbeit/tools"
# The display's cookie of the user who started the demo, before HOME names the run's own home.
cookie=${XAUTHORITY:-$HOME/.Xauthority}
chromium_sagen "certificate and HTTPS server"
chromium_zertifikat "$arbeit/tls"
chromium_server_starten "$arbeit/tls"
url="https://localhost:$chromium_port"

chromium_heim "$arbeit/home"
download="$HOME/Downloads/Quendrel.exe"
chromium_sagen "stamping the launcher for $url: $download"
"$stempel" --url "$url" --pin-from "$arbeit/tls/cert.pem" "$launcher" "$download"
chromium_uebergeben "$arbeit"

protokolle=$arbeit/logs
if [ -n "$desktop" ]; then
  export QUENDREL_KEEP_BROWSER=1
  unset QUENDREL_CONFIRM_BOXES
  behalten=1
  chromium_anzeige_teilen "$cookie" "$arbeit"
  chromium_sagen "starting Quendrel: confirm the message, then the app window opens"
else
  export QUENDREL_CONFIRM_BOXES=1
  unset QUENDREL_KEEP_BROWSER
  chromium_sagen "starting Quendrel (no screen, on Xvfb)"
fi
status=0
"${chromium_als[@]}" "$chromium_werkzeug/scripts/mit-wine.sh" "$chromium_werkzeug/demo/lauf.sh" \
  "$download" "$arbeit/tls/events.jsonl" "$sekunden" "$protokolle" "$arbeit/app-window.png" \
  >"$ziel/report.json" || status=$?
cp -r "$protokolle" "$ziel/logs" 2>/dev/null || true
[ ! -f "$arbeit/app-window.png" ] || cp "$arbeit/app-window.png" "$ziel/app-window.png"

if [ "$status" -ne 0 ]; then
  chromium_sagen "the page did not report (status $status); logs in $ziel/logs"
  chromium_protokolle_zeigen "$protokolle/"*.log "$protokolle/boxes.txt" "$arbeit/tls/server.log"
  exit 1
fi
[ -f "$protokolle/boxes.txt" ] && sed 's/^/demo: message: /' "$protokolle/boxes.txt" >&2
chromium_sagen "the page reported: $(cat "$ziel/report.json")"
# The link's own fields, as a reader of link files sees them; the list of shell items after them
# only spells out the target once more.
for link in "$ziel/logs/Desktop/Quendrel.lnk" "$ziel/logs/Programs/Quendrel.lnk"; do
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
