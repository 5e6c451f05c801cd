#!/usr/bin/env bash
# Runs a command with a Wine prefix of the project's own, a persistent wineserver and an X display.
#   scripts/mit-wine.sh COMMAND [ARGS...]
# Uses $DISPLAY when QUENDREL_DISPLAY is set to it; otherwise starts a private Xvfb. The prefix is
# build/wineprefix unless WINEPREFIX is set. Wine's menu builder is off: it would turn every shell
# link made on the Desktop or in the Start menu into a desktop entry in the real home. Only a caller
# that makes no links and sends the builder's output elsewhere (XDG_DATA_HOME and XDG_CONFIG_HOME in
# a scratch folder) keeps it, with QUENDREL_WINE_MENUBUILDER=1: the bench, since under Wine 8 every
# console program started from a GUI program then costs about a second more in Wine's explorer.
# Whatever the run leaves in the temporary folder goes into a folder of its own, removed at the end
# (kept with the browser while QUENDREL_KEEP_BROWSER=1 leaves it open): the wineserver's folder,
# which Debian's Wine makes below TMPDIR and never removes, and the Linux programs' files below it.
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
# A wineserver still running for this prefix would go on without this display and keep message
# boxes failing. One left by a run that was killed lives in that run's folder.
# (Asked where it has no folder, wineserver would make one.)
server=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
for alt in "${TMPDIR:-/tmp}" "${TMPDIR:-/tmp}"/quendrel-wine.*; do
  [ -z "$server" ] || [ ! -d "$alt/$server" ] || TMPDIR=$alt wineserver -k >/dev/null 2>&1 || true
done
eigen=$(mktemp -d "${TMPDIR:-/tmp}/quendrel-wine.XXXXXX")
export TMPDIR=$eigen
# Wine's driver host asks for the session bus; without an address libdbus would start one through
# dbus-launch, which leaves its address in ~/.dbus of the real home. This one leads nowhere.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$eigen/no-session-bus
# Mesa's shader cache would go to ~/.cache of the real home.
export MESA_SHADER_CACHE_DIR=$eigen/mesa

xvfb_pid=""
aufraeumen() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 10 wineserver -w >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ "${QUENDREL_KEEP_BROWSER:-}" = 1 ] || rm -rf "$eigen"
}
trap aufraeumen EXIT
trap "exit 130" INT TERM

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

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p >/dev/null 2>&1
# Start Wine's background services now, away from our output: started by the first program under
# ctest, they would inherit its output pipe, which then never ends, and ctest would wait for ever.
wine wineboot </dev/null >/dev/null 2>&1 || true
"$@"
