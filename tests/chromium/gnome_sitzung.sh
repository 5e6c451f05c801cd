# shellcheck shell=bash
# A headless GNOME Shell of a run's own, for the checks that ask the shell itself which app a
# window belongs to. Sourced after gemeinsam.sh (chromium_als, chromium_uebergeben), not run.
# Everything runs inside private mount and process namespaces (gnome_namensraum): Xwayland's
# sockets and lock files land in a /tmp of the run's own, and every process ends with the
# namespace. Every wait here is bounded; a function that fails says why on stderr and returns
# non-zero.

gnome_ordner=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Becomes unshare running COMMAND... in new mount and process namespaces in which /tmp is
# FOLDER/tmp, with FOLDER (a folder in /tmp) still at its own path, and so are the folders in
# gnome_mitnehmen that lie in /tmp (a checkout cloned into `mktemp -d`); needs root. The
# namespace's first process is COMMAND, so when it ends, the kernel ends every process left in
# it, and when unshare is killed, so is COMMAND. Run it in a subshell of its own.
gnome_mitnehmen=()
gnome_namensraum() {
  local ordner=$1 pfad
  shift
  local behalten=("$ordner")
  for pfad in "${gnome_mitnehmen[@]}"; do
    pfad=$(cd "$pfad" && pwd -P)
    case $pfad/ in "$ordner"/*) ;; /tmp/*) behalten+=("$pfad") ;; esac
  done
  for pfad in "${behalten[@]}"; do mkdir -p "$ordner/tmp/${pfad#/tmp/}"; done
  mkdir -p "$ordner/tmp/.X11-unix"
  chmod 1777 "$ordner/tmp" "$ordner/tmp/.X11-unix"
  exec unshare --mount --propagation private --pid --fork --kill-child --mount-proc -- \
    /bin/sh -c 'set -e
      ordner=$1
      shift
      while [ "$1" != -- ]; do mount --bind "$1" "$ordner/tmp/${1#/tmp/}"; shift; done
      shift
      mount --rbind "$ordner/tmp" /tmp
      exec "$@"' sh "$ordner" "${behalten[@]}" -- "$@"
}

# A D-Bus daemon of the run's own as the account, of TYPE (session, or system for the stand-in
# system bus), open to every call, with no services to start; its socket is FOLDER/NAME, its
# configuration FOLDER/NAME.conf. Prints the address.
gnome_bus_starten() {
  local ordner=$1 name=$2 art=$3 _
  cat >"$ordner/$name.conf" <<KONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$art</type>
  <listen>unix:path=$ordner/$name</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
KONFIG
  chromium_uebergeben "$ordner/$name.conf"
  "${chromium_als[@]}" dbus-daemon --config-file="$ordner/$name.conf" --nofork --nopidfile \
    </dev/null >/dev/null 2>"$ordner/$name.log" &
  for _ in $(seq 100); do [ -S "$ordner/$name" ] && break; sleep 0.1; done
  [ -S "$ordner/$name" ] ||
    { chromium_sagen "the $art bus did not start: $(tail -n 3 "$ordner/$name.log")"; return 1; }
  echo "unix:path=$ordner/$name"
}

# The shell as the account, headless, on a virtual monitor of SIZE (WxH), with the session and
# stand-in system buses of its own in FOLDER, with Xwayland; HOME is the home it and the launcher
# share. Exports the buses' addresses, XDG_RUNTIME_DIR, WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY
# and XAUTHORITY; the shell's log is FOLDER/gnome-shell.log. Returns once the shell answers on its
# session bus and its Xwayland is there.
gnome_shell_starten() {
  local ordner=$1 groesse=$2 _ x a shell bereit=""
  mkdir -p "$ordner"
  export XDG_RUNTIME_DIR=$ordner/run
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  chromium_uebergeben "$ordner"
  DBUS_SESSION_BUS_ADDRESS=$(gnome_bus_starten "$ordner" session-bus session) || return 1
  DBUS_SYSTEM_BUS_ADDRESS=$(gnome_bus_starten "$ordner" system-bus system) || return 1
  export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
  # The shell's settings in memory, its data, settings and cache folders in the home.
  env -u DISPLAY -u WAYLAND_DISPLAY GSETTINGS_BACKEND=memory XDG_SESSION_TYPE=wayland \
    XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" \
    XDG_DATA_DIRS=/usr/local/share:/usr/share NO_AT_BRIDGE=1 \
    "${chromium_als[@]}" gnome-shell --headless --wayland --wayland-display=quendrel-gnome \
    --virtual-monitor "$groesse" </dev/null >"$ordner/gnome-shell.log" 2>&1 &
  shell=$!
  for _ in $(seq 300); do
    kill -0 "$shell" 2>/dev/null || break
    "${chromium_als[@]}" timeout 5 gdbus call --session --dest org.gnome.Shell.Introspect \
      --object-path /org/gnome/Shell/Introspect \
      --method org.freedesktop.DBus.Properties.Get org.gnome.Shell.Introspect version \
      >/dev/null 2>&1 && { bereit=1; break; }
    sleep 0.1
  done
  [ -n "$bereit" ] && [ -S "$XDG_RUNTIME_DIR/quendrel-gnome" ] ||
    { chromium_sagen "the shell did not start: $(tail -n 5 "$ordner/gnome-shell.log")"; return 1; }
  export WAYLAND_DISPLAY=quendrel-gnome XDG_SESSION_TYPE=wayland
  # Xwayland's socket in the namespace's own /tmp, the first there, and the cookie the shell made
  # for it in the runtime folder.
  for _ in $(seq 100); do
    for x in /tmp/.X11-unix/X*; do
      for a in "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*; do
        [ -S "$x" ] && [ -f "$a" ] && { export DISPLAY=":${x#/tmp/.X11-unix/X}" XAUTHORITY=$a; return 0; }
      done
    done
    sleep 0.1
  done
  chromium_sagen "the shell started no Xwayland: $(tail -n 5 "$ordner/gnome-shell.log")"
  return 1
}
