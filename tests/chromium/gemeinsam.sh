# Pieces shared by the Chromium test and the demo (scripts/demo.sh): certificate, server, the
# Windows helpers, a home that keeps Wine to its own folder, and stopping the browser again.
# Sourced, not run; the sourcing script may set chromium_wer, the name its messages start with.
# Every wait here is bounded; a function that fails says why on stderr and returns non-zero.

chromium_ordner=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
chromium_wurzel=$(cd "$chromium_ordner/../.." && pwd)
# The browser stand-in and the box confirmer, as the windows preset builds them.
chromium_helfer=$chromium_wurzel/build/windows/tests/chromium

chromium_sagen() { echo "${chromium_wer:-chromium}: $*" >&2; }

# The tail of each log that exists, on stderr, without the browser's complaints about a missing
# D-Bus, which every run without a desktop session has.
chromium_protokolle_zeigen() {
  local datei
  for datei in "$@"; do
    [ -s "$datei" ] || continue
    echo "--- $datei" >&2
    grep -v -e 'dbus/' -e 'DBus' "$datei" | tail -n 15 >&2 || true
  done
}

# The built helpers are there; says how to get them when not.
chromium_helfer_pruefen() {
  local programm
  for programm in chrome_vertreter.exe boxen_bestaetigen.exe; do
    [ -f "$chromium_helfer/$programm" ] ||
      { chromium_sagen "$chromium_helfer/$programm is missing; build the windows preset first (make)"; return 1; }
  done
}

# A self-signed certificate for localhost and 127.0.0.1: FOLDER/cert.pem and FOLDER/key.pem.
chromium_zertifikat() {
  local ordner=$1
  mkdir -p "$ordner"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$ordner/key.pem" -out "$ordner/cert.pem" >/dev/null 2>&1 ||
    { chromium_sagen "openssl could not make a certificate"; return 1; }
}

# Starts the HTTPS server on a free port; sets chromium_server_pid and chromium_port. Events go to
# FOLDER/events.jsonl.
chromium_server_starten() {
  local ordner=$1
  rm -f "$ordner/port" "$ordner/events.jsonl"
  python3 "$chromium_ordner/server.py" --cert "$ordner/cert.pem" --key "$ordner/key.pem" \
    --events "$ordner/events.jsonl" --port-file "$ordner/port" \
    </dev/null >"$ordner/server.log" 2>&1 &
  chromium_server_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$ordner/port" ] && break
    kill -0 "$chromium_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  chromium_port=$(cat "$ordner/port" 2>/dev/null || true)
  [ -n "$chromium_port" ] ||
    { chromium_sagen "the HTTPS server does not start:"; cat "$ordner/server.log" >&2; return 1; }
}

chromium_server_beenden() {
  [ -n "${chromium_server_pid:-}" ] || return 0
  kill "$chromium_server_pid" 2>/dev/null || true
  wait "$chromium_server_pid" 2>/dev/null || true
  chromium_server_pid=""
}

# Wine links the prefix's Desktop, Downloads and the rest to the user's home. A home of the run's
# own keeps the launcher's shortcuts and downloads out of the real one: HOME/Desktop,
# HOME/Downloads. Call before the prefix is first made; exports HOME for Wine and the browser it
# starts.
chromium_heim() {
  local heim=$1
  mkdir -p "$heim/Desktop" "$heim/Downloads" "$heim/.config"
  printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/Downloads"\n' >"$heim/.config/user-dirs.dirs"
  export HOME=$heim
  unset XDG_CONFIG_HOME XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR
}

# Pids of the Linux browser processes whose profile lies inside the Wine prefix. The prefix is the
# run's own folder, so nothing else can match.
chromium_browser_pids() {
  local praefix=$1 datei pid
  for datei in /proc/[0-9]*/cmdline; do
    pid=${datei#/proc/}; pid=${pid%/cmdline}
    # A process may end between the glob and the read.
    { tr '\0' '\n' <"$datei"; } 2>/dev/null | grep -qF -- "--user-data-dir=$praefix/" && echo "$pid"
  done
  return 0
}

# Stops the browser started from the prefix: politely, then after 10 s by force.
chromium_browser_beenden() {
  local praefix=$1 pids _
  pids=$(chromium_browser_pids "$praefix")
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null || true
  for _ in $(seq 100); do
    pids=$(chromium_browser_pids "$praefix")
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  kill -9 $pids 2>/dev/null || true
}

# Waits up to SECONDS for an event of the given kind in the server's log (after line FROM, so a
# second run does not count the first one's report). Prints the matching line.
chromium_warten_auf() {
  local protokoll=$1 ereignis=$2 sekunden=$3 ab=${4:-0} _ zeile
  for _ in $(seq $((sekunden * 5))); do
    zeile=$(tail -n +$((ab + 1)) "$protokoll" 2>/dev/null | grep -m1 -F "\"event\": \"$ereignis\"" || true)
    [ -n "$zeile" ] && { echo "$zeile"; return 0; }
    sleep 0.2
  done
  return 1
}
