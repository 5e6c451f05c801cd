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
# own keeps the downloads and whatever else lands in those folders out of the real one:
# HOME/Desktop, HOME/Downloads (the launcher's shortcuts go to the shell folders lauf.sh sets).
# Call before the prefix is first made; exports HOME for Wine and the browser it starts.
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

# The pin as the browser computes it: Base64 of SHA-256 over the DER public key in the PEM FILE.
chromium_pin_von() {
  openssl pkey -pubin -in "$1" -outform der 2>/dev/null | openssl dgst -sha256 -binary | base64
}

# The certificate (chromium_zertifikat) and another key, for a pin that must not be accepted:
# FOLDER/own.pub.pem and FOLDER/other.pub.pem; their pins in chromium_pin_richtig and
# chromium_pin_falsch.
chromium_schluessel() {
  local ordner=$1
  chromium_zertifikat "$ordner"
  openssl x509 -in "$ordner/cert.pem" -pubkey -noout >"$ordner/own.pub.pem"
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 2>/dev/null |
    openssl pkey -pubout >"$ordner/other.pub.pem"
  chromium_pin_richtig=$(chromium_pin_von "$ordner/own.pub.pem")
  chromium_pin_falsch=$(chromium_pin_von "$ordner/other.pub.pem")
}

# The page's own view in a report line of the server's log: loaded over HTTPS, a window of about
# 1280 × 820, sound without a click. Prints what it found or what is wrong; non-zero when wrong.
chromium_bericht_pruefen() {
  python3 - "$1" <<'PRUEFUNG'
import json, sys
b = json.loads(sys.argv[1])["report"]
maengel = []
if b.get("loaded") is not True: maengel.append("not loaded")
if b.get("protocol") != "https:": maengel.append("protocol " + str(b.get("protocol")))
if not (1240 <= b.get("outerWidth", 0) <= 1320 and 780 <= b.get("outerHeight", 0) <= 860):
    maengel.append(f"window {b.get('outerWidth')}x{b.get('outerHeight')} instead of about 1280x820")
if not (b.get("width", 0) >= 1200 and b.get("height", 0) >= 600):
    maengel.append(f"page only {b.get('width')}x{b.get('height')}")
if b.get("soundPlayed") is not True: maengel.append("no sound without a click: " + str(b.get("soundError")))
print("; ".join(maengel) or f"{b['width']}x{b['height']} in {b['outerWidth']}x{b['outerHeight']}")
sys.exit(1 if maengel else 0)
PRUEFUNG
}

# ---- the Linux launcher, natively ------------------------------------------------------------

# The Linux build's recording stand-in (tests/linux-e2e/aufnehmer.cpp): xdg-settings with a
# prepared answer, and a dialog that is confirmed at once.
chromium_linux_aufnehmer=$chromium_wurzel/build/linux/tests/linux-e2e/linux-aufnehmer

# A private Xvfb; exports DISPLAY and sets chromium_xvfb_pid. Xvfb picks a free display number
# itself and writes it to the pipe, so parallel runs never race.
chromium_xvfb_starten() {
  local nummer n _
  nummer=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$nummer" >/dev/null 2>&1 &
  chromium_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$nummer" ] && break; sleep 0.1; done
  n=$(tr -dc 0-9 <"$nummer"); rm -f "$nummer"
  [ -n "$n" ] || { chromium_sagen "Xvfb did not start"; return 1; }
  export DISPLAY=":$n"
}

chromium_xvfb_beenden() {
  [ -n "${chromium_xvfb_pid:-}" ] || return 0
  kill "$chromium_xvfb_pid" 2>/dev/null || true
  wait "$chromium_xvfb_pid" 2>/dev/null || true
  chromium_xvfb_pid=""
}

# A home of the run's own for the Linux launcher: HOME/Downloads, HOME/Desktop and the XDG
# folders at their defaults inside it; the host's desktop entries out of sight. Exports HOME.
chromium_linux_heim() {
  local heim=$1
  mkdir -p "$heim/Desktop" "$heim/Downloads" "$heim/.config" "$heim/.local/share/applications"
  export HOME=$heim XDG_DATA_DIRS=$heim/.local/share-system
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CONFIG_DIRS XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR WAYLAND_DISPLAY
}
