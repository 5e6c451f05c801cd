#!/usr/bin/env bash
# The Linux launcher end to end, natively, on this machine (run by `make demo-linux` after the
# build): a local HTTPS server with a self-signed certificate serves a placeholder page at /app; a
# copy of build/linux/quendrel stamped with the server's address and the certificate's pin lands
# in the downloads folder of a home of its own, whose default browser is the host's Chromium (a
# desktop entry named by an xdg-settings stand-in); the downloaded copy is started from there: it
# installs itself into that home, says so, and opens the app window with the page, its
# certificate accepted by the pin alone. A screenshot goes to build/demo/linux-app-window.png. The
# pieces are the real-Chromium test's, in tests/chromium/.
# On a desktop (DISPLAY set and answering, or QUENDREL_DISPLAY naming a display) the window shows
# there, the message comes from the host's zenity or kdialog (or on standard error), and the
# window stays open. Otherwise (or with QUENDREL_DISPLAY set empty) all of it runs on a private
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

aufraeumen() { chromium_server_beenden; chromium_xvfb_beenden; }
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

if [ -n "$desktop" ]; then
  export DISPLAY=$QUENDREL_DISPLAY QUENDREL_KEEP_BROWSER=1
  unset QUENDREL_CONFIRM_BOXES
else
  chromium_xvfb_starten
  export QUENDREL_CONFIRM_BOXES=1
  unset QUENDREL_KEEP_BROWSER
fi

chromium_sagen "certificate and HTTPS server"
chromium_zertifikat "$ziel/tls"
chromium_server_starten "$ziel/tls"
url="https://localhost:$chromium_port"

# A fresh home each time, so that the copy installs itself again.
rm -rf "$ziel/linux-home"
chromium_linux_heim "$ziel/linux-home"
download="$HOME/Downloads/quendrel"
chromium_sagen "stamping the launcher for $url: $download"
"$stempel" --url "$url" --pin-from "$ziel/tls/cert.pem" "$launcher" "$download"
# What the user does with the download: chmod +x, or "allow executing" in the file manager.
chmod +x "$download"

protokolle=$ziel/linux-logs
rm -rf "$protokolle"
if [ -n "$desktop" ]; then
  chromium_sagen "starting quendrel from $HOME/Downloads: confirm the message, then the app window opens"
else
  chromium_sagen "starting quendrel from $HOME/Downloads (no screen, on Xvfb)"
fi
status=0
"$wurzel/demo/linux_lauf.sh" "$download" "$ziel/tls/events.jsonl" "$sekunden" "$protokolle" "$bild" \
  >"$ziel/linux-report.json" || status=$?

if [ "$status" -ne 0 ]; then
  chromium_sagen "the page did not report (status $status); logs in $protokolle"
  chromium_protokolle_zeigen "$protokolle/"*.log "$protokolle/record.jsonl" "$ziel/tls/server.log"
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
