#!/usr/bin/env bash
# End to end with the real browser, natively on a private Xvfb: a downloaded copy of the Linux
# launcher, stamped by quendrel-stamp, installs itself and opens the page of an HTTPS server with
# a self-signed certificate in the host's Chromium when the stamped pin is the certificate's; the
# page cannot load when the pin is another key's. Without a pin the page comes over plain HTTP. The
# whole launcher run is a user's who is not root (as root: the tests' own account), so the browser
# keeps its sandbox; the strip above the page in a screenshot of each window shows the browser's
# bars: the warning about the pin's switch with a pin, none at all without one.
#   tests/chromium/linux_test.sh        (run by `make test-chromium`)
# Overrides: QUENDREL_LINUX_LAUNCHER, QUENDREL_STAMP (the built programs); QUENDREL_KEEP=1 keeps
# the work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/../.." && pwd)
chromium_wer=linux_test
. "$wurzel/tests/chromium/gemeinsam.sh"

launcher=${QUENDREL_LINUX_LAUNCHER:-$wurzel/build/linux/quendrel}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
for programm in "$launcher" "$stempel" "$chromium_linux_aufnehmer" \
                "$(command -v chromium || echo chromium)" "$(command -v Xvfb || echo Xvfb)"; do
  [ -x "$programm" ] || { chromium_sagen "$programm is missing (make; scripts/setup.sh)"; exit 1; }
done

arbeit=$(mktemp -d /tmp/quendrel-linux-chromium.XXXXXX)
chromium_tmp "$arbeit"
cd "$arbeit"
export QUENDREL_CONFIRM_BOXES=1
unset QUENDREL_KEEP_BROWSER
fehler=0
aufraeumen() {
  local status=$? heim
  chromium_server_beenden
  for heim in "$arbeit"/*/home; do [ -d "$heim" ] && chromium_browser_beenden "$heim"; done
  chromium_xvfb_beenden
  if [ "$status" -ne 0 ] || [ "$fehler" -ne 0 ] || [ "${QUENDREL_KEEP:-}" = 1 ]; then
    chromium_protokolle_zeigen "$arbeit"/*/logs/*.log "$arbeit"/*/logs/record.jsonl "$arbeit/tls/events.jsonl"
  fi
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "linux_test: kept: $arbeit" >&2
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

scheitern() { echo "linux_test: FAILED: $*" >&2; fehler=1; }
bestanden() { echo "linux_test: ok: $*"; }

chromium_konto_vorbereiten "$arbeit/tools"
chromium_xvfb_starten
chromium_schluessel "$arbeit/tls"
richtig=$chromium_pin_richtig falsch=$chromium_pin_falsch
chromium_server_starten "$arbeit/tls"
chromium_uebergeben "$arbeit"
ereignisse=$arbeit/tls/events.jsonl
url="https://localhost:$chromium_port"

# One start of a freshly downloaded copy stamped with PIN (none: empty, with the address ADRESSE),
# in a home of the case's own, as the account, waiting for EVENT; the browser stays open for a
# look. Sets status, bericht and protokolle. The browser's entry starts it through a small script
# that keeps the arguments the launcher gave it.
starten() {
  local fall=$1 pin=$2 sekunden=$3 ereignis=$4 adresse=${5:-$url}
  fall_ordner=$fall
  chromium_linux_heim "$arbeit/$fall/home"
  protokolle=$arbeit/$fall/logs
  mkdir -p "$protokolle" "$arbeit/$fall/browser"
  cat >"$arbeit/$fall/browser/chromium" <<WRAPPER
#!/bin/sh
printf '%s\\n' "\$@" >'$protokolle/browser-argv.txt'
exec '${QUENDREL_CHROMIUM:-/usr/bin/chromium}' "\$@"
WRAPPER
  chmod +x "$arbeit/$fall/browser/chromium"
  "$stempel" --url "$adresse" ${pin:+--pin "$pin"} "$launcher" "$HOME/Downloads/quendrel"
  chmod +x "$HOME/Downloads/quendrel"
  chromium_uebergeben "$arbeit/$fall"
  ab=$(wc -l <"$ereignisse")
  status=0
  bericht=$(QUENDREL_KEEP_BROWSER=1 QUENDREL_CHROMIUM="$arbeit/$fall/browser/chromium" \
    "${chromium_als[@]}" "$chromium_werkzeug/tests/chromium/linux_lauf.sh" \
    "$HOME/Downloads/quendrel" "$ereignisse" "$sekunden" "$protokolle" "$ereignis" \
    2>>"$arbeit/$fall/run.log") || status=$?
  # A page that reported is photographed, after a moment to paint the last status line it writes
  # just before it reports.
  [ "$ereignis" = report ] && [ "$status" -eq 0 ] || return 0
  sleep 1.5
  import -window root "$arbeit/$fall/screen.png" 2>>"$arbeit/$fall/run.log" || true
}

# The strip above the page in the last start's screenshot is between LEAST and MOST pixels high.
streifen_pruefen() {
  local fall=$1 wenigstens=$2 hoechstens=$3 hoehe
  hoehe=$(chromium_streifen_hoehe "$arbeit/$fall_ordner/screen.png" 2>/dev/null || true)
  if [ -z "$hoehe" ]; then scheitern "$fall no app window on the screen"
  elif [ "$hoehe" -lt 0 ]; then scheitern "$fall no page in the app window ($arbeit/$fall_ordner/screen.png)"
  elif [ "$hoehe" -ge "$wenigstens" ] && [ "$hoehe" -le "$hoechstens" ]; then
    if [ "$hoehe" -eq 0 ]; then bestanden "$fall nothing stands above the page"
    else bestanden "$fall a bar of $hoehe pixels stands above the page"; fi
  else
    scheitern "$fall the strip above the page is $hoehe pixels high, not $wenigstens to $hoechstens ($arbeit/$fall_ordner/screen.png)"
  fi
}

# Events of the last start only.
neue_ereignisse() { tail -n +$((ab + 1)) "$ereignisse"; }

# The arguments the launcher started the browser with, one a line, as the script kept them: read
# from the running browser's /proc entry instead, the check would depend on which of its
# processes is found and whether it is still there.
browser_befehl() { cat "$protokolle/browser-argv.txt" 2>/dev/null; }

# --- the certificate's own pin: the page loads and reports ----------------------------------------
starten matching "$richtig" 60 report
if [ "$status" -ne 0 ]; then
  scheitern "with the matching pin no report from the page (status $status)"
elif pruefung=$(chromium_bericht_pruefen "$bericht"); then
  bestanden "page loaded over HTTPS, $pruefung, sound without a click"
else
  scheitern "$pruefung"
fi
grep -qF '"--text=Quendrel wurde eingerichtet.' "$protokolle/record.jsonl" &&
  bestanden "the installed message was shown and confirmed" ||
  scheitern "no installed message"
[ -x "$HOME/.local/share/quendrel/quendrel" ] && [ -f "$HOME/.local/share/applications/quendrel.desktop" ] &&
  [ -f "$HOME/Desktop/quendrel.desktop" ] &&
  bestanden "installed in the home's data folder and on its desktop" ||
  scheitern "not installed: $(cd "$HOME" && find . -path ./.config -prune -o -type f -print | tr '\n' ' ')"
# The pin reached the browser through the launcher, and nothing looser came with it.
befehl=$(browser_befehl || true)
if printf '%s\n' "$befehl" | grep -qx -- "--ignore-certificate-errors"; then
  scheitern "the browser got --ignore-certificate-errors"
elif printf '%s\n' "$befehl" | grep -qxF -- "--ignore-certificate-errors-spki-list=$richtig" &&
     printf '%s\n' "$befehl" | grep -qxF -- "--user-data-dir=$HOME/.config/quendrel/Profil"; then
  bestanden "the browser got the certificate's pin and the profile in the home's config folder"
else
  scheitern "the browser did not get the pin and the profile: ${befehl:-no browser}"
fi
# The window's class, by which docks on X11 find the menu entry quendrel.desktop (its ID).
xwininfo -root -tree 2>/dev/null | grep -qF '"Quendrel")' &&
  bestanden "the app window's class is Quendrel" ||
  scheitern "no window of class Quendrel: $(xwininfo -root -tree 2>/dev/null | grep -F '("' | head -n 5)"
sandbox=$(chromium_sandbox_zeigen "$HOME") && bestanden "the browser $sandbox" || scheitern "the browser: $sandbox"
# The pin's switch is one Chromium warns about: its bar stands above the page, about 60 pixels high.
streifen_pruefen "with the pin" 30 80
chromium_browser_beenden "$HOME"

# --- no pin, plain HTTP: the page loads, and nothing stands above it ------------------------------
starten without "" 60 report "http://localhost:$chromium_port"
if [ "$status" -ne 0 ]; then
  scheitern "without a pin no report from the page (status $status)"
elif printf '%s' "$bericht" | grep -qF '"protocol": "http:"'; then
  bestanden "without a pin the page loaded over plain HTTP"
else
  scheitern "without a pin the page did not report as loaded over HTTP: $bericht"
fi
browser_befehl | grep -q -- "^--ignore-certificate-errors" &&
  scheitern "without a pin the browser got $(browser_befehl | grep -- "^--ignore-certificate-errors")" ||
  bestanden "without a pin the browser got no certificate switch"
streifen_pruefen "without a pin" 0 0
chromium_browser_beenden "$HOME"

# --- another key's pin: the browser refuses the certificate, the page never loads -----------------
# The browser's failed handshake is the sign it tried; after it, a little while for anything that
# might still get through.
starten other "$falsch" 30 tls-error
if [ "$status" -ne 0 ]; then
  scheitern "the browser with another key's pin never tried the server (status $status)"
else
  sleep 2
  if neue_ereignisse | grep -qF '"event": "request"'; then
    scheitern "with another key's pin the page got through: $(neue_ereignisse | tr '\n' ' ')"
  else
    bestanden "with another key's pin the browser broke off the TLS handshake; no request"
  fi
fi
browser_befehl | grep -qxF -- "--ignore-certificate-errors-spki-list=$falsch" &&
  bestanden "the browser got the other pin" ||
  scheitern "the browser did not get the other pin: $(browser_befehl | tr '\n' ' ')"

exit "$fehler"
