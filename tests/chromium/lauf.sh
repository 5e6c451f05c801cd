#!/usr/bin/env bash
# One start of a downloaded launcher, as a user would do it, inside scripts/mit-wine.sh (which gives
# the prefix, the wineserver and the display):
#   tests/chromium/lauf.sh LAUNCHER EVENTS SECONDS LOGS
# Makes the stand-in browser the prefix's default https handler, points the prefix's Desktop and
# Programs folder at LOGS/Desktop and LOGS/Programs, starts LAUNCHER, and waits up to SECONDS for
# the page's report in the server's event log EVENTS (only reports that arrive after the start
# count). The logs of the run go to the folder LOGS, the launcher's shortcuts beside them.
# Environment: QUENDREL_CONFIRM_BOXES=1 to confirm message boxes like a user,
# QUENDREL_KEEP_BROWSER=1 to leave the browser running afterwards.
# Run it as a user who is not root (chromium_konto_vorbereiten in gemeinsam.sh): the browser keeps
# its sandbox, as on a user's desktop.
# Exit status: 0 the report arrived, 3 it did not, 1 the run could not be set up.
set -eu
. "$(dirname "$0")/gemeinsam.sh"

launcher=$1 ereignisse=$2 sekunden=$3 protokolle=$4
: "${WINEPREFIX:?}"
[ "$(id -u)" -ne 0 ] || { chromium_sagen "runs as root, where Chromium has no sandbox"; exit 1; }
chromium_helfer_pruefen || exit 1
mkdir -p "$protokolle"

# The stand-in lives where a browser would, with a space in its path like on Windows.
vertreter_ordner="$WINEPREFIX/drive_c/Program Files/Chromium Stand-in"
vertreter='C:\Program Files\Chromium Stand-in\chrome.exe'
mkdir -p "$vertreter_ordner"
cp "$chromium_helfer/chrome_vertreter.exe" "$vertreter_ordner/chrome.exe"

# The default https handler, as a browser registers itself for one user. Wine 8 does not show the
# user's own classes under HKCR, where the launcher asks, so the class goes into both places.
# Wine's reg says why it failed on standard output, kept in a file (its output is never read to
# EOF: a process Wine starts may hold it open). Under load one such write into the prefix's
# registry failed once in a clean run, so it gets a second try before the run gives up.
registrieren() {
  local wert=(/ve) versuch ausgabe="$protokolle/reg-add.txt"
  [ -z "$2" ] || wert=(/v "$2")
  for versuch in 1 2; do
    wine reg add "$1" "${wert[@]}" /d "$3" /f >"$ausgabe" 2>&1 </dev/null && return 0
    [ "$versuch" = 2 ] || sleep 1
  done
  chromium_sagen "reg add $1 failed: $(tr -d '\r' <"$ausgabe" | tr '\n' ' ')"
  exit 1
}
befehl="\"$vertreter\" --single-argument %1"
registrieren 'HKCU\Software\Microsoft\Windows\Shell\Associations\UrlAssociations\https\UserChoice' ProgId ChromeHTML
registrieren 'HKCU\Software\Classes\ChromeHTML\shell\open\command' "" "$befehl"
registrieren 'HKLM\Software\Classes\ChromeHTML\shell\open\command' "" "$befehl"

# Wine links the prefix's Desktop to the home; the shortcuts the launcher makes belong to the run.
shell_ordner() {
  mkdir -p "$2"
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v "$1" /t REG_EXPAND_SZ /d "$(winepath -w "$2" 2>/dev/null)" /f >/dev/null 2>&1 ||
    { chromium_sagen "reg add User Shell Folders $1 failed"; exit 1; }
}
shell_ordner Desktop "$protokolle/Desktop"
shell_ordner Programs "$protokolle/Programs"

export QUENDREL_RECORD_FILE
QUENDREL_RECORD_FILE=$(winepath -w "$protokolle/stand-in.log" 2>/dev/null)

boxen_pid=""
aufraeumen() {
  [ -z "$boxen_pid" ] || kill "$boxen_pid" 2>/dev/null || true
  [ "${QUENDREL_KEEP_BROWSER:-}" = 1 ] || chromium_browser_beenden "$WINEPREFIX"
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

ab=$(wc -l <"$ereignisse")
SECONDS=0
if [ "${QUENDREL_CONFIRM_BOXES:-}" = 1 ]; then
  : >"$protokolle/boxes.txt"
  wine "$chromium_helfer/boxen_bestaetigen.exe" "$(winepath -w "$protokolle/boxes.txt")" "$sekunden" \
    </dev/null >"$protokolle/boxes.log" 2>&1 &
  boxen_pid=$!
fi

# The launcher returns once it has handed the address on; it waits only for its message box. Its
# log also gets the Linux browser's output, which Wine passes down from process to process.
timeout "$sekunden" wine "$launcher" </dev/null >"$protokolle/launcher.log" 2>&1 ||
  chromium_sagen "the launcher ended with status $? (124: time ran out)"

# One time limit for the whole start, however long the message stood.
rest=$((sekunden - SECONDS))
[ "$rest" -ge 1 ] || rest=1
chromium_warten_auf "$ereignisse" report "$rest" "$ab" || exit 3
