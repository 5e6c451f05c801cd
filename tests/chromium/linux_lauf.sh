#!/usr/bin/env bash
# One start of a downloaded Linux launcher, as a user would do it, on the display DISPLAY names
# (or, without one, the Wayland compositor WAYLAND_DISPLAY names):
#   tests/chromium/linux_lauf.sh LAUNCHER EVENTS SECONDS LOGS [EVENT]
# HOME is a home of the run's own (chromium_linux_heim in gemeinsam.sh). The host's Chromium
# becomes its default browser: a desktop entry in that home starts it, and an xdg-settings
# stand-in names that entry. The stand-ins in LOGS/bin come first on PATH, so that no program of
# the host's desktop (xdg-open, gio, the cache tools) is run. Starts LAUNCHER and waits up to
# SECONDS for EVENT (default: the page's report) in the server's event log EVENTS; only events
# after the start count. The launcher's output and the stand-ins' record go to the folder LOGS.
# Environment: QUENDREL_CONFIRM_BOXES=1 lets a zenity stand-in confirm every message at once (the
# record keeps its text); otherwise the host's zenity or kdialog shows it, or it goes to the log.
# QUENDREL_KEEP_BROWSER=1 leaves the browser running afterwards; QUENDREL_CHROMIUM names another
# Chromium than /usr/bin/chromium. Run it as a user who is not root (chromium_konto_vorbereiten in
# gemeinsam.sh): the browser keeps its sandbox, as on a user's desktop.
# Exit status: 0 the event arrived, 3 it did not, 1 the run could not be set up.
set -eu
. "$(dirname "$0")/gemeinsam.sh"

launcher=$1 ereignisse=$2 sekunden=$3 protokolle=$4 ereignis=${5:-report}
: "${HOME:?}"
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || { chromium_sagen "neither DISPLAY nor WAYLAND_DISPLAY is set"; exit 1; }
[ -x "$chromium_linux_aufnehmer" ] ||
  { chromium_sagen "$chromium_linux_aufnehmer is missing; build the linux preset first (make)"; exit 1; }
mkdir -p "$protokolle/bin"

standins=(xdg-settings xdg-open gio update-desktop-database gtk-update-icon-cache)
[ "${QUENDREL_CONFIRM_BOXES:-}" = 1 ] && standins+=(zenity kdialog)
for name in "${standins[@]}"; do cp "$chromium_linux_aufnehmer" "$protokolle/bin/$name"; done
echo chromium.desktop >"$protokolle/bin/xdg-settings.ausgabe"
export QUENDREL_RECORD_FILE=$protokolle/record.jsonl
: >"$QUENDREL_RECORD_FILE"
export PATH=$protokolle/bin:/usr/bin:/bin

# The entry a browser package installs, with only what a closed network and this user need.
[ "$(id -u)" -ne 0 ] || { chromium_sagen "runs as root, where Chromium has no sandbox"; exit 1; }
schalter="--disable-background-networking --disable-component-update"
cat >"$HOME/.local/share/applications/chromium.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Chromium
Exec=${QUENDREL_CHROMIUM:-/usr/bin/chromium} $schalter %U
Categories=Network;WebBrowser;
ENTRY

aufraeumen() { [ "${QUENDREL_KEEP_BROWSER:-}" = 1 ] || chromium_browser_beenden "$HOME"; }
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

ab=$(wc -l <"$ereignisse")
SECONDS=0
# The launcher returns once it has handed the address on; it waits only for its message.
timeout "$sekunden" "$launcher" </dev/null >"$protokolle/launcher.log" 2>&1 ||
  chromium_sagen "the launcher ended with status $? (124: time ran out)"

# One time limit for the whole start, however long the message stood.
rest=$((sekunden - SECONDS))
[ "$rest" -ge 1 ] || rest=1
chromium_warten_auf "$ereignisse" "$ereignis" "$rest" "$ab" || exit 3
