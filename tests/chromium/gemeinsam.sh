# Pieces shared by scripts/demo.sh and the browser test: certificate, server, the Windows helpers,
# a Wine prefix that keeps to its own folder, and stopping the browser again. Sourced, not run.
# Every wait here is bounded; a function that fails says why on stderr and returns non-zero.

demo_ordner=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

demo_sagen() { echo "demo: $*" >&2; }

# The tail of each log that exists, on stderr, without the browser's complaints about a missing
# D-Bus, which every run without a desktop session has.
demo_protokolle_zeigen() {
  local datei
  for datei in "$@"; do
    [ -s "$datei" ] || continue
    echo "--- $datei" >&2
    grep -v -e 'dbus/' -e 'DBus' "$datei" | tail -n 15 >&2 || true
  done
}

# A self-signed certificate for localhost and 127.0.0.1: ORDNER/cert.pem and ORDNER/key.pem.
demo_zertifikat() {
  local ordner=$1
  mkdir -p "$ordner"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$ordner/key.pem" -out "$ordner/cert.pem" >/dev/null 2>&1 ||
    { demo_sagen "openssl konnte kein Zertifikat machen"; return 1; }
}

# Starts the HTTPS server on a free port; sets demo_server_pid and demo_port. Events go to
# ORDNER/ereignisse.jsonl.
demo_server_starten() {
  local ordner=$1
  rm -f "$ordner/port" "$ordner/ereignisse.jsonl"
  python3 "$demo_ordner/server.py" --zertifikat "$ordner/cert.pem" --schluessel "$ordner/key.pem" \
    --protokoll "$ordner/ereignisse.jsonl" --port-datei "$ordner/port" \
    </dev/null >"$ordner/server.log" 2>&1 &
  demo_server_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$ordner/port" ] && break
    kill -0 "$demo_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  demo_port=$(cat "$ordner/port" 2>/dev/null || true)
  [ -n "$demo_port" ] || { demo_sagen "der HTTPS-Server startet nicht:"; cat "$ordner/server.log" >&2; return 1; }
}

demo_server_beenden() {
  [ -n "${demo_server_pid:-}" ] || return 0
  kill "$demo_server_pid" 2>/dev/null || true
  wait "$demo_server_pid" 2>/dev/null || true
  demo_server_pid=""
}

# Builds the Windows helpers into ORDNER: chrome.exe (the browser stand-in) and boxen.exe (the
# message-box confirmer). Rebuilt only when their source is newer.
demo_helfer_bauen() {
  local ordner=$1 quelle ziel
  mkdir -p "$ordner"
  for paar in "chrome_vertreter.cpp:chrome.exe:-mwindows" "boxen_bestaetigen.cpp:boxen.exe:"; do
    IFS=: read -r quelle ziel art <<<"$paar"
    [ "$ordner/$ziel" -nt "$demo_ordner/$quelle" ] && continue
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -municode $art -static -s \
      -o "$ordner/$ziel" "$demo_ordner/$quelle" ||
      { demo_sagen "$quelle lässt sich nicht bauen"; return 1; }
  done
}

# Wine links the prefix's Desktop, Downloads and the rest to the user's home. A home of the demo's
# own keeps the launcher's shortcuts and downloads out of the real one: HEIM/Desktop, HEIM/Downloads.
# Call before the prefix is first made; exports HOME for Wine and the browser it starts.
demo_heim() {
  local heim=$1
  mkdir -p "$heim/Desktop" "$heim/Downloads" "$heim/.config"
  printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/Downloads"\n' >"$heim/.config/user-dirs.dirs"
  export HOME=$heim
  unset XDG_CONFIG_HOME XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR
}

# Pids of the Linux browser processes whose profile lies inside the Wine prefix. The prefix is the
# run's own folder, so nothing else can match.
demo_browser_pids() {
  local praefix=$1 datei pid
  for datei in /proc/[0-9]*/cmdline; do
    pid=${datei#/proc/}; pid=${pid%/cmdline}
    # A process may end between the glob and the read.
    { tr '\0' '\n' <"$datei"; } 2>/dev/null | grep -qF -- "--user-data-dir=$praefix/" && echo "$pid"
  done
  return 0
}

# Stops the browser started from the prefix: politely, then after 10 s by force.
demo_browser_beenden() {
  local praefix=$1 pids _
  pids=$(demo_browser_pids "$praefix")
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null || true
  for _ in $(seq 100); do
    pids=$(demo_browser_pids "$praefix")
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  kill -9 $pids 2>/dev/null || true
}

# Waits up to SEKUNDEN for an event of the given kind in the server's log (after line AB, so a
# second run does not count the first one's report). Prints the matching line.
demo_warten_auf() {
  local protokoll=$1 ereignis=$2 sekunden=$3 ab=${4:-0} _ zeile
  for _ in $(seq $((sekunden * 5))); do
    zeile=$(tail -n +$((ab + 1)) "$protokoll" 2>/dev/null | grep -m1 -F "\"ereignis\": \"$ereignis\"" || true)
    [ -n "$zeile" ] && { echo "$zeile"; return 0; }
    sleep 0.2
  done
  return 1
}
