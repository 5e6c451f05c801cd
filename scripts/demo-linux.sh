#!/usr/bin/env bash
# The Linux launcher end to end, natively, on this machine (run by `make demo-linux` after the
# build): a local HTTPS server with a self-signed certificate serves a placeholder page at /app; a
# copy of build/linux/quendrel stamped with the server's address and the certificate's pin lands
# in the downloads folder of a home of its own, whose default browser is the host's Chromium (a
# desktop entry named by an xdg-settings stand-in); the downloaded copy is started from there: it
# installs itself into that home, says so, and opens the app window with the page, its
# certificate accepted by the pin alone. A screenshot goes to build/demo/linux-app-window.png, the
# run's logs to build/demo/linux-logs. The pieces are the real-Chromium test's, in tests/chromium/.
# The run is a user's who is not root, as on a desktop: the current user, or as root the tests'
# own account, whose home, certificate and work folder lie in a scratch folder it owns. So the
# browser keeps its sandbox and the screenshot shows what a user sees.
# On a desktop (DISPLAY set and answering, or QUENDREL_DISPLAY naming a display) the window shows
# there, the message comes from the host's zenity or kdialog (or on standard error), and the
# window stays open (and so does the scratch folder, whose path it prints). Otherwise (or with QUENDREL_DISPLAY set empty) all of it runs on a private
# Xvfb, a stand-in dialog confirms the message at once, and everything is stopped at the end.
# Overrides: QUENDREL_LINUX_LAUNCHER, QUENDREL_STAMP (the built programs), QUENDREL_DEMO (output
# folder).
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
chromium_wer=demo-linux
. "$wurzel/tests/chromium/gemeinsam.sh"

launcher=${QUENDREL_LINUX_LAUNCHER:-$wurzel/build/linux/quendrel}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
ziel=${QUENDREL_DEMO:-$wurzel/build/demo}
for programm in "$launcher" "$stempel" "$chromium_linux_aufnehmer"; do
  [ -x "$programm" ] || { chromium_sagen "$programm is missing: build first (make linux native)"; exit 1; }
done
for programm in chromium import; do
  command -v "$programm" >/dev/null ||
    { chromium_sagen "$programm is missing: scripts/setup.sh installs it"; exit 1; }
done

mkdir -p "$ziel"
ziel=$(cd "$ziel" && pwd)
bild=$ziel/linux-app-window.png
rm -f "$bild"

if [ -z "${QUENDREL_DISPLAY+gesetzt}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QUENDREL_DISPLAY=$DISPLAY
fi
desktop=""
[ -n "${QUENDREL_DISPLAY:-}" ] && desktop=1
# On a desktop a person reads the message first; headless, the stand-in confirms at once.
sekunden=60
[ -n "$desktop" ] && sekunden=300

arbeit=$(mktemp -d /tmp/quendrel-demo-linux.XXXXXX)
chromium_tmp "$arbeit"
cd "$arbeit"
behalten=""
aufraeumen() {
  chromium_server_beenden; chromium_xvfb_beenden
  if [ -n "$behalten" ]; then chromium_sagen "the run's home and logs stay in $arbeit"
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

chromium_konto_vorbereiten "$arbeit/tools"
if [ -n "$desktop" ]; then
  export DISPLAY=$QUENDREL_DISPLAY QUENDREL_KEEP_BROWSER=1
  unset QUENDREL_CONFIRM_BOXES
  chromium_anzeige_teilen "${XAUTHORITY:-$HOME/.Xauthority}" "$arbeit"
else
  chromium_xvfb_starten
  export QUENDREL_CONFIRM_BOXES=1
  unset QUENDREL_KEEP_BROWSER
fi

chromium_sagen "certificate and HTTPS server"
chromium_zertifikat "$arbeit/tls"
chromium_server_starten "$arbeit/tls"
url="https://localhost:$chromium_port"

chromium_linux_heim "$arbeit/home"
download="$HOME/Downloads/quendrel"
chromium_sagen "stamping the launcher for $url: $download"
"$stempel" --url "$url" --pin-from "$arbeit/tls/cert.pem" "$launcher" "$download"
# What the user does with the download: chmod +x, or "allow executing" in the file manager.
chmod +x "$download"
chromium_uebergeben "$arbeit"

protokolle=$arbeit/logs
[ -z "$desktop" ] || behalten=1
if [ -n "$desktop" ]; then
  chromium_sagen "starting quendrel from $HOME/Downloads: confirm the message, then the app window opens"
else
  chromium_sagen "starting quendrel from $HOME/Downloads (no screen, on Xvfb)"
fi
status=0
"${chromium_als[@]}" "$chromium_werkzeug/demo/linux_lauf.sh" "$download" "$arbeit/tls/events.jsonl" \
  "$sekunden" "$protokolle" "$arbeit/linux-app-window.png" >"$ziel/linux-report.json" || status=$?
rm -rf "$ziel/linux-logs"
cp -r "$protokolle" "$ziel/linux-logs" 2>/dev/null || true
[ ! -f "$arbeit/linux-app-window.png" ] || cp "$arbeit/linux-app-window.png" "$bild"

if [ "$status" -ne 0 ]; then
  chromium_sagen "the page did not report (status $status); logs in $ziel/linux-logs"
  chromium_protokolle_zeigen "$protokolle/"*.log "$protokolle/record.jsonl" "$arbeit/tls/server.log"
  exit 1
fi
# The message, as the confirming stand-in got it, or as the launcher wrote it without a dialog.
python3 - "$protokolle/record.jsonl" <<'EOF' >&2 || true
import json, sys
for zeile in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(zeile)
    for a in e.get("argv", []):
        if e.get("art") == "start" and a.startswith("--text="):
            print("demo-linux: message: " + a[len("--text="):].replace("\n", " "))
EOF
[ -s "$protokolle/launcher.log" ] && sed 's/^/demo-linux: launcher: /' "$protokolle/launcher.log" >&2
chromium_sagen "installed: $(cd "$HOME" && find .local/share/quendrel .local/share/applications/quendrel.desktop Desktop -type f | tr '\n' ' ')"
chromium_sagen "the page reported: $(cat "$ziel/linux-report.json")"
chromium_sagen "screenshot: $bild"
if [ -n "$desktop" ]; then
  chromium_sagen "the app window stays open; close it when you are done (the server has stopped)."
fi
