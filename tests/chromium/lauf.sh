#!/usr/bin/env bash
# One start of a downloaded launcher, as a user would do it, inside scripts/mit-wine.sh (which gives
# the prefix, the wineserver and the display):
#   demo/lauf.sh LAUNCHER EREIGNISSE SEKUNDEN [BILDSCHIRMFOTO]
# Makes the stand-in browser the prefix's default https handler, starts LAUNCHER, and waits up to
# SEKUNDEN for the page's report in the server's event log EREIGNISSE (only reports that arrive after
# the start count). With BILDSCHIRMFOTO, photographs the screen once the report is there.
# Environment: DEMO_HELFER (folder with chrome.exe and boxen.exe), DEMO_AUSGABE (folder for the
# logs), DEMO_BOXEN=1 to confirm message boxes like a user, DEMO_OFFEN_LASSEN=1 to leave the browser
# running afterwards.
# Exit status: 0 the report arrived, 3 it did not, 1 the run could not be set up.
set -eu
. "$(dirname "$0")/gemeinsam.sh"

launcher=$1 ereignisse=$2 sekunden=$3 bild=${4:-}
: "${DEMO_HELFER:?}" "${DEMO_AUSGABE:?}" "${WINEPREFIX:?}"
mkdir -p "$DEMO_AUSGABE"

# The stand-in lives where a browser would, with a space in its path like on Windows.
vertreter_ordner="$WINEPREFIX/drive_c/Program Files/Chromium-Vertreter"
vertreter='C:\Program Files\Chromium-Vertreter\chrome.exe'
mkdir -p "$vertreter_ordner"
cp "$DEMO_HELFER/chrome.exe" "$vertreter_ordner/chrome.exe"

# The default https handler, as a browser registers itself for one user. Wine 8 does not show the
# user's own classes under HKCR, where the launcher asks, so the class goes into both places.
registrieren() {
  local wert=(/ve)
  [ -z "$2" ] || wert=(/v "$2")
  wine reg add "$1" "${wert[@]}" /d "$3" /f >/dev/null 2>&1 ||
    { demo_sagen "reg add $1 schlug fehl"; exit 1; }
}
befehl="\"$vertreter\" --single-argument %1"
registrieren 'HKCU\Software\Microsoft\Windows\Shell\Associations\UrlAssociations\https\UserChoice' ProgId ChromeHTML
registrieren 'HKCU\Software\Classes\ChromeHTML\shell\open\command' "" "$befehl"
registrieren 'HKLM\Software\Classes\ChromeHTML\shell\open\command' "" "$befehl"

# The stand-in's switches for the browser; see demo/chrome_vertreter.cpp.
if [ "$(id -u)" -eq 0 ]; then export QUENDREL_OHNE_SANDBOX=1; else unset QUENDREL_OHNE_SANDBOX; fi
export QUENDREL_PROTOKOLL
QUENDREL_PROTOKOLL=$(winepath -w "$DEMO_AUSGABE/vertreter.log" 2>/dev/null)

boxen_pid=""
aufraeumen() {
  [ -z "$boxen_pid" ] || kill "$boxen_pid" 2>/dev/null || true
  [ "${DEMO_OFFEN_LASSEN:-}" = 1 ] || demo_browser_beenden "$WINEPREFIX"
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

ab=$(wc -l <"$ereignisse")
SECONDS=0
if [ "${DEMO_BOXEN:-}" = 1 ]; then
  : >"$DEMO_AUSGABE/boxen.txt"
  wine "$DEMO_HELFER/boxen.exe" "$(winepath -w "$DEMO_AUSGABE/boxen.txt")" "$sekunden" \
    </dev/null >"$DEMO_AUSGABE/boxen.log" 2>&1 &
  boxen_pid=$!
fi

# The launcher returns once it has handed the address on; it waits only for its message box. Its
# log also gets the Linux browser's output, which Wine passes down from process to process.
timeout "$sekunden" wine "$launcher" </dev/null >"$DEMO_AUSGABE/launcher.log" 2>&1 ||
  demo_sagen "der Launcher endete mit Status $? (124: Zeit abgelaufen)"

# One time limit for the whole start, however long the message stood.
rest=$((sekunden - SECONDS))
[ "$rest" -ge 1 ] || rest=1
bericht=$(demo_warten_auf "$ereignisse" bericht "$rest" "$ab") || exit 3
echo "$bericht"
if [ -n "$bild" ]; then
  # The page writes its last status line just before it reports; give it a moment to paint.
  sleep 1.5
  import -window root "$bild" || { demo_sagen "kein Bildschirmfoto möglich"; exit 1; }
fi
exit 0
