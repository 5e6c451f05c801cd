#!/usr/bin/env bash
# End to end with the real browser, on a private Xvfb: a downloaded, stamped launcher under Wine
# opens the page of an HTTPS server with a self-signed certificate in the host's Chromium when the
# stamped pin is the certificate's, and the page cannot load when the pin is another key's. Wine,
# the launcher and the browser run as a user who is not root (as root: the tests' own account), so
# the browser keeps its sandbox.
#   tests/chromium/chromium_test.sh        (run by `make test`)
# Overrides: QUENDREL_LAUNCHER, QUENDREL_STAMP (the built programs); QUENDREL_KEEP=1 keeps the
# work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/../.." && pwd)
chromium_wer=chromium_test
. "$wurzel/tests/chromium/gemeinsam.sh"

launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
for programm in "$launcher" "$stempel" "$(command -v chromium || echo chromium)"; do
  [ -x "$programm" ] || { echo "chromium_test: $programm is missing (make; scripts/setup.sh)" >&2; exit 1; }
done
chromium_helfer_pruefen
# A test never takes over the user's screen.
unset QUENDREL_DISPLAY

arbeit=$(mktemp -d /tmp/quendrel-chromium.XXXXXX)
chromium_tmp "$arbeit"
cd "$arbeit"
export WINEPREFIX=$arbeit/prefix QUENDREL_CONFIRM_BOXES=1
unset QUENDREL_KEEP_BROWSER
fehler=0
aufraeumen() {
  local status=$?
  chromium_server_beenden
  chromium_browser_beenden "$WINEPREFIX"
  if [ "$status" -ne 0 ] || [ "${QUENDREL_KEEP:-}" = 1 ]; then
    chromium_protokolle_zeigen "$arbeit"/*/*.log "$arbeit"/*/boxes.txt "$arbeit/tls/events.jsonl"
  fi
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "chromium_test: kept: $arbeit" >&2
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

scheitern() { echo "chromium_test: FAILED: $*" >&2; fehler=1; }
bestanden() { echo "chromium_test: ok: $*"; }

chromium_konto_vorbereiten "$arbeit/tools"
chromium_schluessel "$arbeit/tls"
richtig=$chromium_pin_richtig falsch=$chromium_pin_falsch
chromium_server_starten "$arbeit/tls"
ereignisse=$arbeit/tls/events.jsonl
url="https://localhost:$chromium_port"
chromium_heim "$arbeit/home"
chromium_uebergeben "$arbeit"

# One start of a freshly downloaded copy stamped with PIN-QUELLE; sets status and bericht.
starten() {
  local fall=$1 pin_quelle=$2 sekunden=$3
  mkdir -p "$arbeit/$fall"
  "$stempel" --url "$url" --pin-from "$pin_quelle" "$launcher" "$HOME/Downloads/Quendrel.exe"
  chromium_uebergeben "$arbeit/$fall" "$HOME"
  ab=$(wc -l <"$ereignisse")
  status=0
  bericht=$("${chromium_als[@]}" "$chromium_werkzeug/scripts/mit-wine.sh" \
    "$chromium_werkzeug/tests/chromium/lauf.sh" \
    "$HOME/Downloads/Quendrel.exe" "$ereignisse" "$sekunden" "$arbeit/$fall" \
    2>>"$arbeit/$fall/run.log") || status=$?
}

# Events of the last start only.
neue_ereignisse() { tail -n +$((ab + 1)) "$ereignisse"; }

# --- the certificate's own pin: the page loads and reports ----------------------------------------
# The first browser start on a fresh profile is slow on a small machine; 90 s leaves room for it.
starten matching "$arbeit/tls/cert.pem" 90
if [ "$status" -ne 0 ]; then
  scheitern "with the matching pin no report from the page (status $status)"
else
  # The page's own view: HTTPS, a window of about 1280 × 820, sound without a click.
  if pruefung=$(chromium_bericht_pruefen "$bericht"); then
    bestanden "page loaded over HTTPS, $pruefung, sound without a click"
  else
    scheitern "$pruefung"
  fi
fi
grep -qF "Quendrel wurde eingerichtet." "$arbeit/matching/boxes.txt" 2>/dev/null &&
  bestanden "the installed message came before the app window" ||
  scheitern "no installed message"
# The pin reached the browser through the launcher, and nothing looser came with it.
browser_start=$(grep -m1 "^chrome (stand-in): starting" "$arbeit/matching/stand-in.log" 2>/dev/null || true)
case "$browser_start" in
  *"--ignore-certificate-errors "* | *"--ignore-certificate-errors\""*)
    scheitern "the browser got --ignore-certificate-errors" ;;
  *--no-sandbox*) scheitern "the browser got --no-sandbox" ;;
  *"--ignore-certificate-errors-spki-list=$richtig"*) bestanden "the browser got the certificate's pin" ;;
  *) scheitern "the browser did not get the pin: ${browser_start:-no start}" ;;
esac
chromium_browser_beenden "$WINEPREFIX"

# --- another key's pin: the browser refuses the certificate, the page never loads -----------------
starten other "$arbeit/tls/other.pub.pem" 20
if [ "$status" -eq 3 ] && ! neue_ereignisse | grep -qF '"event": "request"'; then
  bestanden "with another key's pin no request and no report in 20 s"
else
  scheitern "with another key's pin the page got through (status $status): $(neue_ereignisse | tr '\n' ' ')"
fi
# Not loading is only a refusal if the browser was there and tried.
grep -qF -- "--ignore-certificate-errors-spki-list=$falsch" "$arbeit/other/stand-in.log" 2>/dev/null &&
  neue_ereignisse | grep -qF '"event": "tls-error"' &&
  bestanden "the browser with another key's pin broke off the TLS handshake" ||
  scheitern "the browser with another key's pin never tried the server"

exit "$fehler"
