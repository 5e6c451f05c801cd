#!/usr/bin/env bash
# Runs a command with a Wine prefix of the project's own, a persistent wineserver and an X display.
#   scripts/mit-wine.sh COMMAND [ARGS...]
# Uses $DISPLAY when QUENDREL_DISPLAY is set to it; otherwise starts a private Xvfb. The prefix is
# build/wineprefix unless WINEPREFIX is set. Wine's menu builder is off: it would turn every shell
# link made on the Desktop or in the Start menu into a desktop entry in the real home. Only a caller
# that makes no links and sends the builder's output elsewhere (XDG_DATA_HOME and XDG_CONFIG_HOME in
# a scratch folder) keeps it, with QUENDREL_WINE_MENUBUILDER=1: the bench, since under Wine 8 every
# console program started from a GUI program then costs about a second more in Wine's explorer.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$wurzel/build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
case ";$WINEDLLOVERRIDES;${QUENDREL_WINE_MENUBUILDER:-}" in
  *";winemenubuilder.exe=d;"* | *";1") ;;
  *) WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" ;;
esac
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$(dirname "$WINEPREFIX")"

xvfb_pid=""
aufraeumen() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap aufraeumen EXIT

if [ -n "${QUENDREL_DISPLAY:-}" ]; then
  export DISPLAY=$QUENDREL_DISPLAY
else
  # Xvfb picks a free display number itself and writes it to the pipe, so parallel runs never race.
  nummer=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$nummer" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$nummer" ] && break; sleep 0.1; done
  n=$(tr -dc 0-9 <"$nummer"); rm -f "$nummer"
  [ -n "$n" ] || { echo "mit-wine: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$n"
fi

# A wineserver started without this display would keep message boxes failing.
wineserver -k >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p >/dev/null 2>&1
# Start Wine's background services now, away from our output: started by the first program under
# ctest, they would inherit its output pipe, which then never ends, and ctest would wait for ever.
wine wineboot </dev/null >/dev/null 2>&1 || true
"$@"
