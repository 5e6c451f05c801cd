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

# A temporary folder of the run's own, FOLDER/tmp, for everything started from here: the browser's
# singleton socket, PulseAudio's runtime folder and the wineserver's folder would otherwise stay
# behind in /tmp, one set for every run. Exports TMPDIR; the run's folder is removed with it.
chromium_tmp() {
  mkdir -p "$1/tmp"
  export TMPDIR=$1/tmp
}

# ---- the unprivileged account -----------------------------------------------------------------
# Chromium keeps its sandbox only for a user who is not root, and a run must show what a user sees.
# As root, the whole launcher run (the launcher, the browser it starts, Wine under the launcher)
# goes to an account of the tests' own, made on first use: a system account without password or
# login shell, whose home each run sets. Otherwise the current user is such a user already.
chromium_konto_name=quendrel-test

# Sets chromium_als, the words that run a command as the account (none when not root), and
# chromium_konto, its user:group for chown (empty when not root). Makes the account if missing.
chromium_konto_einrichten() {
  chromium_als=() chromium_konto=""
  [ "$(id -u)" -eq 0 ] || return 0
  if ! id -u "$chromium_konto_name" >/dev/null 2>&1; then
    local ausgabe
    # A run beside this one may make it at the same moment; what counts is that it exists.
    ausgabe=$(useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$chromium_konto_name" 2>&1) ||
      id -u "$chromium_konto_name" >/dev/null 2>&1 ||
      { chromium_sagen "useradd $chromium_konto_name failed: $ausgabe"; return 1; }
  fi
  chromium_als=(setpriv "--reuid=$chromium_konto_name" "--regid=$chromium_konto_name" --init-groups --)
  chromium_konto=$chromium_konto_name:$chromium_konto_name
}

# Gives the folders and files to the account (nothing to do when not root).
chromium_uebergeben() { [ -z "$chromium_konto" ] || chown -R "$chromium_konto" "$@"; }

# Whether the account can have the user namespaces Chromium's sandbox is built on; when not, says
# why in chromium_sandbox_grund. The run then cannot show a sandboxed browser and skips.
chromium_sandbox_pruefen() {
  local ausgabe wer=${chromium_konto%%:*}
  ausgabe=$("${chromium_als[@]}" unshare --user --pid --net --fork true 2>&1) && return 0
  chromium_sandbox_grund="${wer:-$(id -un)} gets no user namespaces for Chromium's sandbox (unshare: ${ausgabe:-failed})"
  return 1
}

# Everything the account's run needs before it starts: the account, its sandbox, and the scripts
# and helpers it runs where it can read them. Ends the calling test with "skipped: ..." and status 0
# when the sandbox cannot be had. Sets chromium_werkzeug: the root of the scripts' tree, the
# checkout itself when the account can read it, else a copy in FOLDER (the checkout may lie where
# the account cannot go).
chromium_konto_vorbereiten() {
  local ordner=$1 datei
  chromium_konto_einrichten || exit 1
  if ! chromium_sandbox_pruefen; then
    echo "${chromium_wer:-chromium}: skipped: $chromium_sandbox_grund"
    exit 0
  fi
  local teile=()
  for datei in tests/chromium/gemeinsam.sh tests/chromium/lauf.sh tests/chromium/linux_lauf.sh \
               demo/lauf.sh demo/linux_lauf.sh scripts/mit-wine.sh \
               build/linux/tests/linux-e2e/linux-aufnehmer \
               build/windows/tests/chromium/chrome_vertreter.exe \
               build/windows/tests/chromium/boxen_bestaetigen.exe; do
    [ ! -e "$chromium_wurzel/$datei" ] || teile+=("$datei")
  done
  chromium_werkzeug=$chromium_wurzel
  (cd / && "${chromium_als[@]}" sh -c 'cd "$1" && shift && for d; do [ -r "$d" ] || exit 1; done' \
    sh "$chromium_wurzel" "${teile[@]}") 2>/dev/null && return 0
  chromium_werkzeug=$ordner
  for datei in "${teile[@]}"; do
    mkdir -p "$ordner/$(dirname "$datei")"
    cp -p "$chromium_wurzel/$datei" "$ordner/$datei"
  done
  chromium_uebergeben "$ordner"
}

# On a desktop, as root: the account's own way onto the display, a copy in FOLDER of the cookie file
# COOKIE of the user who started the run; exports XAUTHORITY. Nothing to do when not root.
chromium_anzeige_teilen() {
  local cookie=$1 ordner=$2
  [ -n "$chromium_konto" ] && [ -r "$cookie" ] || return 0
  cp "$cookie" "$ordner/Xauthority"
  chromium_uebergeben "$ordner/Xauthority"
  export XAUTHORITY=$ordner/Xauthority
}

# The height in pixels of the strip above the page in the app window, where the browser puts its
# bars: the rows at the window's top, in a column just inside its left edge, above the first one in
# the page's own background (#1d2b3a, app.html). 0: the page begins at the window's top, no bar
# above it; -1: no page background in the window's first 300 rows. The window's place comes from
# the display (the largest window of class Quendrel: the browser's bubbles are windows of the
# class too), its pixels from BILD, a screenshot of that display. Fails when there is no window.
chromium_streifen_hoehe() {
  local bild=$1 ort
  ort=$(xwininfo -root -tree 2>/dev/null | awk '/"Quendrel"\)/ {
      split($(NF - 1), g, /[x+]/); split($NF, p, "+"); print g[1] * g[2], p[2], p[3] }' |
    sort -n | tail -n 1)
  [ -n "$ort" ] || return 1
  set -- $ort
  convert "$bild" -crop "1x300+$(($2 + 4))+$3" +repage txt:- |
    awk 'NR > 1 && tolower($0) ~ /#1d2b3a/ { print NR - 2; gefunden = 1; exit }
         END { if (!gefunden) print -1 }'
}

# Whether the browser whose profile lies in HOME runs as the current account (or the tests' own,
# as root) with its sandbox: its renderers live in a user namespace of their own, which Chromium's
# sandbox makes for them and --no-sandbox leaves out. Prints what it found; non-zero when wrong.
chromium_sandbox_zeigen() {
  local heim=$1 pid wer argv haupt="" eigen=0 ns
  local renderer=()
  local wer_soll=${chromium_konto%%:*}
  wer_soll=${wer_soll:-$(id -un)}
  for pid in $(chromium_browser_pids "$heim"); do
    wer=$(stat -c %U "/proc/$pid" 2>/dev/null) || continue
    [ "$wer" = "$wer_soll" ] || { echo "browser process $pid runs as $wer"; return 1; }
    # Chromium's children rewrite their command line as one line of words.
    argv=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
    ns=$(readlink "/proc/$pid/ns/user" 2>/dev/null) || continue
    case " $argv " in
      *" --type=renderer "*) renderer+=("$ns") ;;
      *" --type="*) ;;
      *) haupt=$ns ;;
    esac
  done
  [ -n "$haupt" ] && [ "${#renderer[@]}" -gt 0 ] || { echo "no browser with a renderer found"; return 1; }
  for ns in "${renderer[@]}"; do [ "$ns" = "$haupt" ] || eigen=$((eigen + 1)); done
  [ "$eigen" -eq "${#renderer[@]}" ] ||
    { echo "$((${#renderer[@]} - eigen)) of ${#renderer[@]} renderers share the browser's user namespace"; return 1; }
  echo "runs as $wer_soll, its ${#renderer[@]} renderers in user namespaces of their own"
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
  # Run as the caller, it would keep Mesa's shader cache in the caller's real home.
  MESA_SHADER_CACHE_DISABLE=true Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp \
    3>"$nummer" >/dev/null 2>&1 &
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
