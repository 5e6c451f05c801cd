#!/usr/bin/env bash
# Which app a real GNOME Shell takes the app window for: Debian's gnome-shell, headless on a
# virtual monitor, with session and stand-in system buses of the run's own, in private mount and
# process namespaces (gnome_sitzung.sh). A downloaded copy of the Linux launcher installs itself
# and opens its page in the host's Chromium, natively on Wayland and then through Xwayland
# (--ozone-platform=x11); both windows must be tracked as the menu's quendrel.desktop, so a pinned
# Quendrel is the running one, as the shell's own org.gnome.Shell.Introspect.GetWindows answers.
# Then the entries are edited into a wrong placement (the hidden window entry, not the menu
# entry, has the StartupWMClass that names the window) and the same check must find the window
# entry's app for a new window of the running browser instead: the check can fail. The shell, the
# launcher and the browser run as a user who is not root (the tests' own account), so the browser
# keeps its sandbox. Also says, as information, what the shell took each start's window for over
# time (speed is measured, never tested). Needs root for the namespaces; skips without.
#   tests/chromium/gnome_shell_test.sh        (run by `make test-chromium`)
# Overrides: QUENDREL_LINUX_LAUNCHER, QUENDREL_STAMP (the built programs); QUENDREL_KEEP=1 keeps
# the work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/../.." && pwd)
chromium_wer=gnome_shell_test
. "$wurzel/tests/chromium/gemeinsam.sh"
. "$wurzel/tests/chromium/gnome_sitzung.sh"

launcher=${QUENDREL_LINUX_LAUNCHER:-$wurzel/build/linux/quendrel}
stempel=${QUENDREL_STAMP:-$wurzel/build/native/quendrel-stamp}

# ---- outside: the namespaces and the work folder ------------------------------------------------
if [ "${1:-}" != --innen ]; then
  for programm in "$launcher" "$stempel" "$chromium_linux_aufnehmer"; do
    [ -x "$programm" ] || { chromium_sagen "$programm is missing (make)"; exit 1; }
  done
  for programm in chromium gnome-shell Xwayland gjs dbus-daemon gdbus unshare setpriv; do
    command -v "$programm" >/dev/null || { chromium_sagen "$programm is missing (scripts/setup.sh)"; exit 1; }
  done
  if [ "$(id -u)" -ne 0 ]; then
    echo "gnome_shell_test: skipped: the shell's private namespaces need root"
    exit 0
  fi
  if ! grund=$(unshare --mount --pid --fork true 2>&1); then
    echo "gnome_shell_test: skipped: no private namespaces for the shell (unshare: ${grund:-failed})"
    exit 0
  fi
  arbeit=$(mktemp -d /tmp/quendrel-gnome.XXXXXX)
  chmod 0755 "$arbeit"
  aufraeumen() {
    if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "gnome_shell_test: kept: $arbeit" >&2
    else rm -rf "$arbeit"; fi
  }
  namensraum=""
  trap aufraeumen EXIT
  # Interrupted, the namespace ends with its unshare, and everything in it at once.
  trap '[ -z "$namensraum" ] || kill -9 "$namensraum" 2>/dev/null; exit 130' INT TERM
  gnome_mitnehmen=("$wurzel" "$(dirname "$launcher")" "$(dirname "$stempel")")
  gnome_namensraum "$arbeit" "$0" --innen "$arbeit" &
  namensraum=$!
  status=0
  wait "$namensraum" || status=$?
  namensraum=""
  exit "$status"
fi

# ---- inside: the shell, the server and the launcher's starts ------------------------------------
arbeit=$2
cd "$arbeit"
export QUENDREL_CONFIRM_BOXES=1
unset QUENDREL_KEEP_BROWSER DISPLAY WAYLAND_DISPLAY
fehler=0
aufraeumen() {
  local status=$?
  chromium_server_beenden
  [ -d "$arbeit/home" ] && chromium_browser_beenden "$arbeit/home"
  if [ "$status" -ne 0 ] || [ "$fehler" -ne 0 ] || [ "${QUENDREL_KEEP:-}" = 1 ]; then
    chromium_protokolle_zeigen "$arbeit"/*/logs/*.log "$arbeit"/*/logs/record.jsonl "$arbeit/tls/events.jsonl" \
      "$arbeit/shell/gnome-shell.log" "$arbeit/fenster.log"
    [ ! -f "$arbeit/fenster.txt" ] ||
      { echo "--- $arbeit/fenster.txt" >&2; tail -n 20 "$arbeit/fenster.txt" >&2; }
  fi
  # The namespace's processes end with it; the shell and the buses are asked first.
  jobs -p | xargs -r kill 2>/dev/null || true
  wait 2>/dev/null || true
}
trap aufraeumen EXIT
trap "exit 130" INT TERM

scheitern() { echo "gnome_shell_test: FAILED: $*" >&2; fehler=1; }
bestanden() { echo "gnome_shell_test: ok: $*"; }

chromium_konto_vorbereiten "$arbeit/tools"
chromium_linux_heim "$arbeit/home"
gnome_shell_starten "$arbeit/shell" 1600x1000
chromium_schluessel "$arbeit/tls"
chromium_server_starten "$arbeit/tls"
url="https://LocalHost:$chromium_port"
"$stempel" --url "$url" --pin "$chromium_pin_richtig" "$launcher" "$HOME/Downloads/quendrel"
chmod +x "$HOME/Downloads/quendrel"
# The shell's answers for the whole run, asked as the account from a copy it can read.
cp "$gnome_ordner/gnome_fenster.js" "$arbeit/gnome_fenster.js"
chromium_uebergeben "$arbeit"
"${chromium_als[@]}" gjs "$arbeit/gnome_fenster.js" "$arbeit/fenster.txt" 600 2>"$arbeit/fenster.log" &
for _ in $(seq 100); do [ -s "$arbeit/fenster.txt" ] && break; sleep 0.1; done
[ -s "$arbeit/fenster.txt" ] ||
  { chromium_sagen "the shell does not answer GetWindows: $(cat "$arbeit/fenster.log")"; exit 1; }

# The app windows of TYPE (0 Wayland, 1 X11) in the shell's last answer, one "CLASS APP" a line:
# the windows of the type that are not the browser's own (class chromium).
app_fenster() {
  awk -v typ="$1" '{ zeilen[$1] = zeilen[$1] $0 "\n"; letzte = $1 }
    END { n = split(zeilen[letzte], z, "\n")
          for (i = 1; i < n; i++) { split(z[i], f, " ")
            if (f[3] == typ && tolower(f[4]) != "chromium") print f[4], f[5] } }' \
    "$arbeit/fenster.txt" 2>/dev/null
}

# Waits up to SECONDS for an app window of TYPE tracked as APP; prints "CLASS APP" of that one,
# else of the last one seen.
warten_auf_app() {
  local typ=$1 app=$2 sekunden=$3 _ gesehen="" treffer
  for _ in $(seq $((sekunden * 5))); do
    gesehen=$(app_fenster "$typ")
    treffer=$(printf '%s\n' "$gesehen" | awk -v app="$app" '$2 == app { print; exit }')
    [ -n "$treffer" ] && { echo "$treffer"; return 0; }
    sleep 0.2
  done
  gesehen=$(printf '%s\n' "$gesehen" | tail -n 1)
  echo "${gesehen:-no app window}"
  return 1
}

# What the shell took the start's first app window of TYPE for over time, from its answers after
# START (milliseconds): "APP from S s, ..." with S counted from START.
verlauf_zeigen() {
  awk -v typ="$1" -v anfang="$2" '
    $1 >= anfang && $3 == typ && tolower($4) != "chromium" && (!fenster || $2 == fenster) {
      fenster = $2
      if ($5 != app) {
        app = $5
        text = text sprintf("%s%s from %.1f s", text ? ", " : "", app, ($1 - anfang) / 1000) } }
    END { print text ? text : "no app window" }' "$arbeit/fenster.txt"
}

# One start of the downloaded copy, with the browser's platform switches SWITCHES (none: the
# default, Wayland in this session); the browser stays open. Sets anfang (ms) and status.
starten() {
  local fall=$1 schalter=$2
  mkdir -p "$arbeit/$fall/logs"
  # The browser's entry starts it through a script that adds the switches, keeps the arguments
  # the launcher gave and the browser's log.
  cat >"$arbeit/$fall/chromium" <<WRAPPER
#!/bin/sh
printf '%s\\n' "\$@" >'$arbeit/$fall/logs/browser-argv.txt'
exec /usr/bin/chromium $schalter "\$@" 2>>'$arbeit/$fall/logs/browser.log'
WRAPPER
  chmod +x "$arbeit/$fall/chromium"
  chromium_uebergeben "$arbeit/$fall"
  anfang=$(date +%s%3N)
  status=0
  QUENDREL_KEEP_BROWSER=1 QUENDREL_CHROMIUM="$arbeit/$fall/chromium" \
    "${chromium_als[@]}" "$chromium_werkzeug/tests/chromium/linux_lauf.sh" "$HOME/Downloads/quendrel" \
    "$arbeit/tls/events.jsonl" 60 "$arbeit/$fall/logs" report >/dev/null 2>>"$arbeit/$fall/run.log" ||
    status=$?
}

# An entry's key set to VALUE (empty: the key removed) in the entry FILE, as a user would edit it.
eintrag_setzen() {
  local datei=$1 schluessel=$2 wert=$3
  sed -i "/^$schluessel=/d" "$datei"
  [ -z "$wert" ] || sed -i "/^\[Desktop Entry\]/a $schluessel=$wert" "$datei"
}

# The cases: the window's type in the shell's answers (0 Wayland, 1 X11), the browser's switches
# (-: none), and the wrong placement that must make a new window the window entry's app: the
# window entry's StartupWMClass and the menu entry's (kennung: the window's app id, -: none). On
# Wayland that is the placement before the dock's fix; under X11 the hidden entry claims the class.
anwendungen=$HOME/.local/share/applications
while read -r fall typ schalter falsch_fenster falsch_menue; do
  [ "$schalter" != - ] || schalter=""
  starten "$fall" "$schalter"
  [ "$status" -eq 0 ] && bestanden "$fall: the page loaded in the app window" ||
    scheitern "$fall: no report from the page (status $status)"
  sandbox=$(chromium_sandbox_zeigen "$HOME") && bestanden "$fall: the browser $sandbox" ||
    scheitern "$fall: the browser: $sandbox"
  # The window entry's name, the first line of the launcher's record.
  fenster_eintrag=$(head -n 1 "$HOME/.local/share/quendrel/app-fenster" 2>/dev/null || true)
  if gesehen=$(warten_auf_app "$typ" quendrel.desktop 15); then
    bestanden "$fall: the shell tracks the window (${gesehen% *}) as quendrel.desktop"
  else
    scheitern "$fall: the shell tracks the window as ${gesehen#* }, not quendrel.desktop (class ${gesehen% *})"
  fi
  echo "gnome_shell_test: $fall: the window after the launcher's start (information):" \
    "$(verlauf_zeigen "$typ" "$anfang")"
  # The negative: the entries edited into the wrong placement, then new windows of the running
  # browser (its own command again), which the shell tracks by the entries as it has read them by
  # then: a window once tracked keeps its app, and the shell reads changed entries about 5 s late.
  if [ -f "$anwendungen/$fenster_eintrag" ]; then
    klasse=${gesehen% *}
    falsch_fenster=${falsch_fenster/#kennung/$klasse} falsch_menue=${falsch_menue/#kennung/$klasse}
    eintrag_setzen "$anwendungen/$fenster_eintrag" StartupWMClass "${falsch_fenster#-}"
    eintrag_setzen "$anwendungen/quendrel.desktop" StartupWMClass "${falsch_menue#-}"
    mapfile -t befehl <"$arbeit/$fall/logs/browser-argv.txt"
    gefunden=1
    for _ in $(seq 10); do
      "${chromium_als[@]}" timeout 10 "$arbeit/$fall/chromium" "${befehl[@]}" </dev/null >/dev/null 2>&1 || true
      gesehen=$(warten_auf_app "$typ" "$fenster_eintrag" 2) && { gefunden=0; break; }
    done
    if [ "$gefunden" -eq 0 ]; then
      bestanden "$fall: with the entries wrong, the check fails: a new window is tracked as $fenster_eintrag"
    else
      scheitern "$fall: with the entries wrong, the new windows are tracked as ${gesehen#* }," \
        "not as $fenster_eintrag"
    fi
  else
    scheitern "$fall: no window entry: '$fenster_eintrag'"
  fi
  chromium_browser_beenden "$HOME"
done <<'FAELLE'
wayland 0 - kennung Quendrel
x11 1 --ozone-platform=x11 Quendrel -
FAELLE

exit "$fehler"
