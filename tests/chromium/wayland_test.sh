#!/usr/bin/env bash
# End to end on Wayland with the real browser: a headless weston of the test's own, a downloaded
# copy of the Linux launcher stamped with an address whose host has capitals and a port, and the
# host's Chromium, which on Wayland names the app window by an app id made from that address and
# ignores --class. The compositor's protocol log (WAYLAND_DEBUG=server) shows the id the window
# set; GLib, which GNOME's shell reads desktop entries with, must find the launcher's menu entry for
# it by its StartupWMClass, and beside it the hidden entry named by the id, both with the
# launcher's name, icon and command. Then a few more addresses (IPv6 spellings, a host beyond
# ASCII), each from a download of its own: the id the browser sets is the row's and the launcher's
# entries carry it. The compositor, the launcher and the browser run as a user who is not root (as root:
# the tests' own account), so the browser keeps its sandbox.
#   tests/chromium/wayland_test.sh        (run by `make test-chromium`)
# Overrides: QUENDREL_LINUX_LAUNCHER, QUENDREL_STAMP (the built programs); QUENDREL_KEEP=1 keeps
# the work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/../.." && pwd)
chromium_wer=wayland_test
. "$wurzel/tests/chromium/gemeinsam.sh"

launcher=${QUENDREL_LINUX_LAUNCHER:-$wurzel/build/linux/quendrel}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}
for programm in "$launcher" "$stempel" "$chromium_linux_aufnehmer" \
                "$(command -v chromium || echo chromium)" "$(command -v weston || echo weston)" \
                "$(command -v desktop-file-validate || echo desktop-file-validate)"; do
  [ -x "$programm" ] || { chromium_sagen "$programm is missing (make; scripts/setup.sh)"; exit 1; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null ||
  { chromium_sagen "python3-gi with Gio is missing (scripts/setup.sh)"; exit 1; }

arbeit=$(mktemp -d /tmp/quendrel-wayland.XXXXXX)
chromium_tmp "$arbeit"
cd "$arbeit"
export QUENDREL_CONFIRM_BOXES=1
unset QUENDREL_KEEP_BROWSER DISPLAY
fehler=0
weston_pid=""
aufraeumen() {
  local status=$?
  chromium_server_beenden
  [ -d "$arbeit/home" ] && chromium_browser_beenden "$arbeit/home"
  if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  if [ "$status" -ne 0 ] || [ "$fehler" -ne 0 ] || [ "${QUENDREL_KEEP:-}" = 1 ]; then
    chromium_protokolle_zeigen "$arbeit"/logs/*.log "$arbeit/logs/record.jsonl" "$arbeit/tls/events.jsonl"
    [ -f "$arbeit/weston.log" ] && { echo "--- app ids in $arbeit/weston.log" >&2; grep -a set_app_id "$arbeit/weston.log" >&2 || true; }
  fi
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "wayland_test: kept: $arbeit" >&2
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

scheitern() { echo "wayland_test: FAILED: $*" >&2; fehler=1; }
bestanden() { echo "wayland_test: ok: $*"; }

chromium_konto_vorbereiten "$arbeit/tools"
chromium_uebergeben "$arbeit"

# A compositor of the run's own: its socket in a runtime folder of the run's own, no screen, the
# kiosk shell (no panel client to log). Chromium picks Wayland in a Wayland session.
export XDG_RUNTIME_DIR=$arbeit/run
mkdir -m 0700 "$XDG_RUNTIME_DIR"
chromium_uebergeben "$XDG_RUNTIME_DIR"
WAYLAND_DEBUG=server "${chromium_als[@]}" weston --backend=headless-backend.so --shell=kiosk-shell.so \
  --socket=quendrel-wayland --idle-time=0 </dev/null >/dev/null 2>"$arbeit/weston.log" &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/quendrel-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/quendrel-wayland" ] ||
  { chromium_sagen "weston did not start: $(tail -n 5 "$arbeit/weston.log")"; exit 1; }

chromium_schluessel "$arbeit/tls"
chromium_server_starten "$arbeit/tls"
url="https://LocalHost:$chromium_port"

chromium_linux_heim "$arbeit/home"
export WAYLAND_DISPLAY=quendrel-wayland XDG_SESSION_TYPE=wayland
"$stempel" --url "$url" --pin "$chromium_pin_richtig" "$launcher" "$HOME/Downloads/quendrel"
chmod +x "$HOME/Downloads/quendrel"
chromium_uebergeben "$arbeit"
status=0
QUENDREL_KEEP_BROWSER=1 "${chromium_als[@]}" "$chromium_werkzeug/tests/chromium/linux_lauf.sh" "$HOME/Downloads/quendrel" "$arbeit/tls/events.jsonl" 60 \
  "$arbeit/logs" report >"$arbeit/report.json" 2>>"$arbeit/run.log" || status=$?
[ "$status" -eq 0 ] && bestanden "the page loaded in the app window on Wayland" ||
  scheitern "no report from the page (status $status)"
sandbox=$(chromium_sandbox_zeigen "$HOME") && bestanden "the browser $sandbox" || scheitern "the browser: $sandbox"

# The app id of the app window: the browser's own windows set "chromium".
kennung=$(grep -ao 'set_app_id("[^"]*")' "$arbeit/weston.log" | sed 's/^set_app_id("//; s/")$//' |
  grep -vx chromium | tail -n 1 || true)
if [ -z "$kennung" ]; then
  scheitern "no app window set an app id of its own: $(grep -a set_app_id "$arbeit/weston.log" | head -n 3)"
  exit 1
fi
bestanden "the app window's app id is $kennung"

# GNOME's rule, read through GLib: the entry whose StartupWMClass is the app id, else the one whose
# ID is. The menu entry must be that one entry, so that the window and a pinned Quendrel are one
# app; the hidden entry named by the id stays beside it (KWin takes a window's icon from it).
pruefung=$(XDG_DATA_HOME=$HOME/.local/share /usr/bin/python3 - "$kennung" "$HOME/.local/share/quendrel/quendrel" <<'PRUEFUNG'
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
kennung, kopie = sys.argv[1], sys.argv[2]
klasse = [a.get_id() for a in Gio.AppInfo.get_all() if a.get_startup_wm_class() == kennung]
if klasse != ["quendrel.desktop"]:
    print("the entries GLib loads with the StartupWMClass " + kennung + ": " + str(klasse)); sys.exit(1)
menue = Gio.DesktopAppInfo.new("quendrel.desktop")
fenster = Gio.DesktopAppInfo.new(kennung + ".desktop")
maengel = []
if fenster is None: maengel.append("no entry " + kennung + ".desktop")
for name, a, versteckt in (("the menu entry", menue, False), ("the hidden entry", fenster, True)):
    if a is None: continue
    if a.get_name() != "Quendrel": maengel.append(name + ": Name " + str(a.get_name()))
    if a.get_icon() is None or a.get_icon().to_string() != "quendrel": maengel.append(name + ": Icon " + str(a.get_icon()))
    if a.get_nodisplay() != versteckt: maengel.append(name + (" shown in the menu" if versteckt else " hidden"))
    if a.get_executable() != kopie: maengel.append(name + " starts " + str(a.get_executable()))
if fenster is not None:
    if fenster.get_startup_wm_class() is not None: maengel.append("the hidden entry has a StartupWMClass")
    if fenster.get_commandline() != menue.get_commandline(): maengel.append("Exec differs from the menu entry's")
print("; ".join(maengel) or menue.get_filename() + " " + fenster.get_filename())
sys.exit(1 if maengel else 0)
PRUEFUNG
) && bestanden "GLib finds the menu entry for it, and the hidden one beside it: $pruefung" || { scheitern "$pruefung"; exit 1; }
for datei in $pruefung; do
  ausgabe=$(desktop-file-validate "$datei" 2>&1) && bestanden "desktop-file-validate passes $(basename "$datei")" ||
    scheitern "desktop-file-validate $(basename "$datei"): $ausgabe"
done

# More rows, each a download of its own that opens its window in the browser still running from
# the first: the app id Chromium sets for it is the row's, and the launcher named its entry for
# that id. A page that does not load (no server on ::1) counts all the same: the window is named
# by its address. ART "json": the address comes from a server.json beside an unstamped download,
# as an IPv6 spelling that only a download stamped before the tool wrote the serialized one alone
# may hold; the tool refuses it now, naming the form Chromium uses (FORM). A host beyond ASCII
# opens an app window only because the launcher hands --app its ASCII form: Chromium 156 reads
# that switch as ASCII only, and for anything else opens a window with tabs named Quendrel.
zeile_nummer=0
zeile() {
  local art=$1 adresse=$2 erwartet=$3 form=${4:-} ordner ab status gesetzt="" eintrag klasse ausgabe _
  zeile_nummer=$((zeile_nummer + 1))
  ordner=$HOME/Downloads/zeile-$zeile_nummer
  mkdir -p "$ordner"
  if [ "$art" = json ]; then
    if ausgabe=$("$stempel" --url "$adresse" "$launcher" "$ordner/gestempelt" 2>&1); then
      scheitern "the tool stamps $adresse"
    else
      case $ausgabe in
        *"\"$form\""*) bestanden "the tool refuses $adresse and names $form" ;;
        *) scheitern "the tool's refusal of $adresse does not name $form: $ausgabe" ;;
      esac
    fi
    cp "$launcher" "$ordner/quendrel"
    printf '{"url": "%s", "pin": "%s"}\n' "$adresse" "$chromium_pin_richtig" >"$ordner/server.json"
  else
    "$stempel" --url "$adresse" --pin "$chromium_pin_richtig" "$launcher" "$ordner/quendrel"
  fi
  chmod +x "$ordner/quendrel"
  chromium_uebergeben "$ordner"
  ab=$(wc -l <"$arbeit/weston.log")
  status=0
  QUENDREL_KEEP_BROWSER=1 "${chromium_als[@]}" "$chromium_werkzeug/tests/chromium/linux_lauf.sh" "$ordner/quendrel" \
    "$arbeit/tls/events.jsonl" 10 "$arbeit/logs/zeile-$zeile_nummer" report >/dev/null 2>>"$arbeit/run.log" || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { scheitern "$adresse: the run failed (status $status)"; return 0; }
  for _ in $(seq 40); do
    gesetzt=$(tail -n +$((ab + 1)) "$arbeit/weston.log" | grep -ao 'set_app_id("[^"]*")' |
      sed 's/^set_app_id("//; s/")$//' | grep -vx chromium | tail -n 1 || true)
    [ -n "$gesetzt" ] && break
    sleep 0.5
  done
  eintrag=$(head -n 1 "$HOME/.local/share/quendrel/app-fenster" 2>/dev/null || true)
  klasse=$(sed -n 's/^StartupWMClass=//p' "$HOME/.local/share/applications/quendrel.desktop" 2>/dev/null || true)
  [ "$eintrag" = "$klasse.desktop" ] && [ -f "$HOME/.local/share/applications/$eintrag" ] ||
    scheitern "$adresse: the menu entry's class '$klasse' and the hidden entry '$eintrag' differ"
  if [ "$gesetzt" != "$erwartet" ]; then
    scheitern "$adresse: the browser set the app id '$gesetzt', not $erwartet"
  elif [ "$klasse" != "$gesetzt" ]; then
    scheitern "$adresse: the browser set $gesetzt, the launcher's entry $eintrag carries '$klasse'"
  else
    bestanden "$adresse: the browser set $gesetzt, and the launcher's entry carries it"
  fi
}
zeile stempel "https://[::1]:$chromium_port" "chrome-[__1]__app-Default"
zeile stempel "https://[::ffff:7f00:1]:$chromium_port" "chrome-[__ffff_7f00_1]__app-Default"
zeile json "https://[::ffff:127.0.0.1]:$chromium_port" "chrome-[__ffff_7f00_1]__app-Default" "[::ffff:7f00:1]"
zeile stempel "https://xn--bcher-kva.localhost:$chromium_port" "chrome-xn--bcher-kva.localhost__app-Default"
zeile stempel "https://bücher.localhost:$chromium_port" "chrome-xn--bcher-kva.localhost__app-Default"

exit "$fehler"
