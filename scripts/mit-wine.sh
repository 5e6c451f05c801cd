#!/usr/bin/env bash
# Runs a command with a Wine prefix of the project's own, a persistent wineserver and an X display.
#   scripts/mit-wine.sh COMMAND [ARGS...]
# Uses $DISPLAY when QUENDREL_DISPLAY is set to it; otherwise starts a private Xvfb. The prefix is
# build/wineprefix unless WINEPREFIX is set.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$wurzel/build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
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
  # The first display number that nobody holds.
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
fi

# A wineserver started without this display would keep message boxes failing.
wineserver -k >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p >/dev/null 2>&1
"$@"
