#!/usr/bin/env bash
# The whole launcher, end to end, on this machine (run by `make demo` after the build):
#   a local HTTPS server with a self-signed certificate serves a placeholder page at /app; a copy of
#   the launcher stamped with the server's address and the certificate's pin lands in the downloads
#   folder of a Wine prefix of its own; a stand-in browser that starts the host's Chromium is that
#   prefix's default https handler; the downloaded copy is started: the installed message, then the
#   app window with the page, its certificate accepted by the pin alone. A screenshot goes to
#   build/demo/app-window.png.
# On a desktop (DISPLAY set and answering, or QUENDREL_DISPLAY naming a display) the window shows
# there, you confirm the message yourself, and the window stays open. Otherwise (or with
# QUENDREL_DISPLAY set empty) all of it runs on a private Xvfb, the message is confirmed for you,
# and everything is stopped at the end.
# Overrides: QUENDREL_LAUNCHER, QUENDREL_STEMPEL (the built programs), QUENDREL_DEMO (output folder).
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
. "$wurzel/demo/gemeinsam.sh"

launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
stempel=${QUENDREL_STEMPEL:-$wurzel/build/native/quendrel-stamp}
ziel=${QUENDREL_DEMO:-$wurzel/build/demo}
for programm in "$launcher" "$stempel"; do
  [ -x "$programm" ] || { demo_sagen "$programm fehlt: erst bauen (make)"; exit 1; }
done
command -v chromium >/dev/null || { demo_sagen "chromium fehlt: scripts/setup.sh installiert es"; exit 1; }

mkdir -p "$ziel"
ziel=$(cd "$ziel" && pwd)
export WINEPREFIX=$ziel/prefix
rm -f "$ziel/app-window.png"

if [ -z "${QUENDREL_DISPLAY+gesetzt}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QUENDREL_DISPLAY=$DISPLAY
fi
desktop=""
[ -n "${QUENDREL_DISPLAY:-}" ] && desktop=1
# On a desktop a person reads the message first; headless, the confirmer clicks at once.
sekunden=90
[ -n "$desktop" ] && sekunden=300

aufraeumen() { demo_server_beenden; }
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

demo_sagen "Zertifikat und HTTPS-Server"
demo_zertifikat "$ziel/tls"
demo_server_starten "$ziel/tls"
url="https://localhost:$demo_port"

demo_sagen "Windows-Helfer bauen"
demo_helfer_bauen "$ziel/bin"

demo_heim "$ziel/heim"
download="$HOME/Downloads/Quendrel.exe"
demo_sagen "Launcher für $url stempeln: $download"
"$stempel" --url "$url" --pin-from "$ziel/tls/cert.pem" "$launcher" "$download"

export DEMO_HELFER=$ziel/bin DEMO_AUSGABE=$ziel/protokolle
if [ -n "$desktop" ]; then
  export DEMO_OFFEN_LASSEN=1
  demo_sagen "Quendrel starten: bestätige die Meldung, dann öffnet sich das App-Fenster"
else
  export DEMO_BOXEN=1
  demo_sagen "Quendrel starten (ohne Bildschirm, auf Xvfb)"
fi
status=0
"$wurzel/scripts/mit-wine.sh" "$wurzel/demo/lauf.sh" "$download" "$ziel/tls/ereignisse.jsonl" \
  "$sekunden" "$ziel/app-window.png" >"$ziel/bericht.json" || status=$?

if [ "$status" -ne 0 ]; then
  demo_sagen "die Seite hat sich nicht gemeldet (Status $status); Protokolle in $ziel/protokolle"
  demo_protokolle_zeigen "$ziel/protokolle/"*.log "$ziel/protokolle/boxen.txt" "$ziel/tls/server.log"
  exit 1
fi
[ -f "$ziel/protokolle/boxen.txt" ] && sed 's/^/demo: Meldung: /' "$ziel/protokolle/boxen.txt" >&2
demo_sagen "die Seite hat sich gemeldet: $(cat "$ziel/bericht.json")"
demo_sagen "Bildschirmfoto: $ziel/app-window.png"
if [ -n "$desktop" ]; then
  demo_sagen "das App-Fenster bleibt offen; schließe es, wenn du fertig bist (der Server ist beendet)."
fi
