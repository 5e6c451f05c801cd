#!/usr/bin/env bash
# End to end with the real browser, on a private Xvfb: a downloaded, stamped launcher under Wine
# opens the page of an HTTPS server with a self-signed certificate in the host's Chromium when the
# stamped pin is the certificate's, and the page cannot load when the pin is another key's.
#   tests/chromium/chromium_test.sh        (run by `make test`)
# Overrides: QUENDREL_LAUNCHER, QUENDREL_STEMPEL (the built programs); QUENDREL_BEHALTEN=1 keeps the
# work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/../.." && pwd)
. "$wurzel/demo/gemeinsam.sh"

launcher=${QUENDREL_LAUNCHER:-$wurzel/build/windows/Quendrel.exe}
stempel=${QUENDREL_STEMPEL:-$wurzel/build/native/quendrel-stamp}
for programm in "$launcher" "$stempel" "$(command -v chromium || echo chromium)"; do
  [ -x "$programm" ] || { echo "chromium_test: $programm fehlt (make; scripts/setup.sh)" >&2; exit 1; }
done
# A test never takes over the user's screen.
unset QUENDREL_DISPLAY

arbeit=$(mktemp -d /tmp/quendrel-chromium.XXXXXX)
export WINEPREFIX=$arbeit/prefix DEMO_HELFER=$arbeit/bin DEMO_BOXEN=1
fehler=0
aufraeumen() {
  local status=$?
  demo_server_beenden
  demo_browser_beenden "$WINEPREFIX"
  if [ "$status" -ne 0 ] || [ "${QUENDREL_BEHALTEN:-}" = 1 ]; then
    demo_protokolle_zeigen "$arbeit"/*/*.log "$arbeit"/*/boxen.txt "$arbeit/tls/ereignisse.jsonl"
  fi
  if [ "${QUENDREL_BEHALTEN:-}" = 1 ]; then echo "chromium_test: behalten: $arbeit" >&2
  else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT
# Cleaned up when interrupted, too.
trap "exit 130" INT TERM

scheitern() { echo "chromium_test: FEHLER: $*" >&2; fehler=1; }
bestanden() { echo "chromium_test: ok: $*"; }

pin_von() {  # the pin as the browser computes it: Base64 of SHA-256 over the DER public key
  openssl pkey -pubin -in "$1" -outform der 2>/dev/null | openssl dgst -sha256 -binary | base64
}

demo_zertifikat "$arbeit/tls"
openssl x509 -in "$arbeit/tls/cert.pem" -pubkey -noout >"$arbeit/tls/eigen.pub.pem"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 2>/dev/null |
  openssl pkey -pubout >"$arbeit/tls/fremd.pub.pem"
richtig=$(pin_von "$arbeit/tls/eigen.pub.pem")
falsch=$(pin_von "$arbeit/tls/fremd.pub.pem")
demo_server_starten "$arbeit/tls"
ereignisse=$arbeit/tls/ereignisse.jsonl
url="https://localhost:$demo_port"
demo_helfer_bauen "$DEMO_HELFER"
demo_heim "$arbeit/heim"

# One start of a freshly downloaded copy stamped with PIN-QUELLE; sets status and bericht.
starten() {
  local fall=$1 pin_quelle=$2 sekunden=$3
  export DEMO_AUSGABE=$arbeit/$fall
  mkdir -p "$DEMO_AUSGABE"
  "$stempel" --url "$url" --pin-from "$pin_quelle" "$launcher" "$HOME/Downloads/Quendrel.exe"
  ab=$(wc -l <"$ereignisse")
  status=0
  bericht=$("$wurzel/scripts/mit-wine.sh" "$wurzel/demo/lauf.sh" "$HOME/Downloads/Quendrel.exe" \
    "$ereignisse" "$sekunden" 2>>"$DEMO_AUSGABE/lauf.log") || status=$?
}

# Events of the last start only.
neue_ereignisse() { tail -n +$((ab + 1)) "$ereignisse"; }

# --- the certificate's own pin: the page loads and reports ----------------------------------------
# The first browser start on a fresh profile is slow on a small machine; 90 s leaves room for it.
starten passend "$arbeit/tls/cert.pem" 90
if [ "$status" -ne 0 ]; then
  scheitern "mit passendem Pin kein Bericht der Seite (Status $status)"
else
  # The page's own view: HTTPS, a window of about 1280 × 820, sound without a click.
  if pruefung=$(python3 - "$bericht" <<'EOF'
import json, sys
b = json.loads(sys.argv[1])["bericht"]
maengel = []
if b.get("loaded") is not True: maengel.append("nicht geladen")
if b.get("protocol") != "https:": maengel.append("Protokoll " + str(b.get("protocol")))
if not (1240 <= b.get("outerWidth", 0) <= 1320 and 780 <= b.get("outerHeight", 0) <= 860):
    maengel.append(f"Fenster {b.get('outerWidth')}x{b.get('outerHeight')} statt etwa 1280x820")
if not (b.get("width", 0) >= 1200 and b.get("height", 0) >= 600):
    maengel.append(f"Seite nur {b.get('width')}x{b.get('height')}")
if b.get("soundPlayed") is not True: maengel.append("kein Ton ohne Klick: " + str(b.get("soundError")))
print("; ".join(maengel) or f"{b['width']}x{b['height']} in {b['outerWidth']}x{b['outerHeight']}")
sys.exit(1 if maengel else 0)
EOF
  ); then
    bestanden "Seite über HTTPS geladen, $pruefung, Ton ohne Klick"
  else
    scheitern "$pruefung"
  fi
fi
grep -qF "Quendrel wurde eingerichtet." "$arbeit/passend/boxen.txt" 2>/dev/null &&
  bestanden "die Einrichtungsmeldung kam vor dem App-Fenster" ||
  scheitern "keine Einrichtungsmeldung"
# The pin reached the browser through the launcher, and nothing looser came with it.
browser_start=$(grep -m1 "^chrome (demo): starte" "$arbeit/passend/vertreter.log" 2>/dev/null || true)
case "$browser_start" in
  *"--ignore-certificate-errors "* | *"--ignore-certificate-errors\""*)
    scheitern "der Browser bekam --ignore-certificate-errors" ;;
  *"--ignore-certificate-errors-spki-list=$richtig"*) bestanden "der Browser bekam den Pin des Zertifikats" ;;
  *) scheitern "der Browser bekam den Pin nicht: ${browser_start:-kein Start}" ;;
esac
demo_browser_beenden "$WINEPREFIX"

# --- another key's pin: the browser refuses the certificate, the page never loads -----------------
starten fremd "$arbeit/tls/fremd.pub.pem" 20
if [ "$status" -eq 3 ] && ! neue_ereignisse | grep -qF '"ereignis": "anfrage"'; then
  bestanden "mit fremdem Pin keine Anfrage und kein Bericht in 20 s"
else
  scheitern "mit fremdem Pin kam die Seite durch (Status $status): $(neue_ereignisse | tr '\n' ' ')"
fi
# Not loading is only a refusal if the browser was there and tried.
grep -qF -- "--ignore-certificate-errors-spki-list=$falsch" "$arbeit/fremd/vertreter.log" 2>/dev/null &&
  neue_ereignisse | grep -qF '"ereignis": "tls-fehler"' &&
  bestanden "der Browser mit dem fremden Pin brach den TLS-Aufbau ab" ||
  scheitern "der Browser hat den Server mit dem fremden Pin nicht versucht"

exit "$fehler"
