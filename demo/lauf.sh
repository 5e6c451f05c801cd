#!/usr/bin/env bash
# The demo's start inside scripts/mit-wine.sh: one start as the Chromium test makes it
# (tests/chromium/lauf.sh), then a photograph of the screen with the app window in it.
#   demo/lauf.sh LAUNCHER EVENTS SECONDS LOGS SCREENSHOT
# The browser is stopped afterwards unless QUENDREL_KEEP_BROWSER=1 leaves it open on a desktop.
# Exit status as tests/chromium/lauf.sh's; 1 also when no screenshot could be taken.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
chromium_wer=demo
. "$wurzel/tests/chromium/gemeinsam.sh"

bild=$5
offen_lassen=${QUENDREL_KEEP_BROWSER:-}
aufraeumen() { [ "$offen_lassen" = 1 ] || chromium_browser_beenden "$WINEPREFIX"; }
trap aufraeumen EXIT
trap "exit 130" INT TERM

QUENDREL_KEEP_BROWSER=1 "$wurzel/tests/chromium/lauf.sh" "$1" "$2" "$3" "$4"
# The page writes its last status line just before it reports; give it a moment to paint.
sleep 1.5
import -window root "$bild" || { chromium_sagen "no screenshot possible"; exit 1; }
