#!/usr/bin/env bash
# The Linux demo's start: one start as the real-Chromium test makes it
# (tests/chromium/linux_lauf.sh), then a photograph of the screen with the app window in it.
#   demo/linux_lauf.sh LAUNCHER EVENTS SECONDS LOGS SCREENSHOT
# The browser is stopped afterwards unless QUENDREL_KEEP_BROWSER=1 leaves it open on a desktop.
# Exit status as tests/chromium/linux_lauf.sh's; 1 also when no screenshot could be taken.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
chromium_wer=demo-linux
. "$wurzel/tests/chromium/gemeinsam.sh"

bild=$5
offen_lassen=${QUENDREL_KEEP_BROWSER:-}
aufraeumen() { [ "$offen_lassen" = 1 ] || chromium_browser_beenden "$HOME"; }
trap aufraeumen EXIT
trap "exit 130" INT TERM

QUENDREL_KEEP_BROWSER=1 "$wurzel/tests/chromium/linux_lauf.sh" "$1" "$2" "$3" "$4"
# The page writes its last status line just before it reports; give it a moment to paint.
sleep 1.5
import -window root "$bild" || { chromium_sagen "no screenshot possible"; exit 1; }
