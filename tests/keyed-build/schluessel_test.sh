#!/usr/bin/env bash
# A launcher built with the service's keys: the build refuses key files that are no P-256 public
# keys and lists of more than two; a keyed build of PRESET's TARGET, with two keys made here, has
# the size of RELEASE and its bytes but for the key table and the checksum (Windows) or the build
# id (Linux), its slots hold the keys' points, and the generated table's path is not inside it.
# Then blocks are signed with those keys (bloecke.sh), and on Linux both launchers run on them
# (linux_lauf.sh).
#   schluessel_test.sh PRESET TARGET RELEASE QUELLORDNER ARBEITSORDNER
set -u
export LC_ALL=C
preset=$1
ziel=$2
release=$3
quellen=$4
arbeit=$5
marke='#QAVR-SCHLUESSEL-1#'
fehler=0

falsch() {
  echo "keyed-build: $*" >&2
  fehler=1
}
abbruch() {
  echo "keyed-build: $*" >&2
  exit 1
}

rm -rf "$arbeit" && mkdir -p "$arbeit" || abbruch "cannot make $arbeit"
cd "$arbeit" || abbruch "cannot enter $arbeit"

schluessel() {  # NAME ALGORITHM OPTION...: a private key and its public key as DER SPKI
  openssl genpkey -algorithm "$2" "${@:3}" -out "$1.pem" 2>/dev/null &&
    openssl pkey -in "$1.pem" -pubout -outform DER -out "$1.der" ||
    abbruch "openssl cannot make the key $1"
}
schluessel a EC -pkeyopt ec_paramgen_curve:P-256
schluessel b EC -pkeyopt ec_paramgen_curve:P-256
schluessel p384 EC -pkeyopt ec_paramgen_curve:P-384
schluessel k256 EC -pkeyopt ec_paramgen_curve:secp256k1
schluessel rsa RSA -pkeyopt rsa_keygen_bits:2048
openssl pkey -in a.pem -pubout -out a-pem.pub || abbruch "openssl cannot write a PEM public key"
openssl ec -in a.pem -pubout -outform DER -conv_form compressed -out a-komprimiert.der 2>/dev/null ||
  abbruch "openssl cannot write a compressed point"

# The table alone, as the configure step makes it: each list must fail with the given words.
tabelle() {
  cmake -DQUENDREL_SERVICE_KEYS="$1" -DAUSGABE="$arbeit/tabelle.inc" \
    -P "$quellen/tests/keyed-build/tabelle.cmake" >"$arbeit/tabelle.log" 2>&1
}
for fall in "a.der;b.der;a.der|two at most" "p384.der|no P-256" "k256.der|no P-256" \
            "rsa.der|no P-256" "a-pem.pub|no P-256" "a-komprimiert.der|no P-256" \
            "fehlt.der|no file" "$arbeit|no file"; do
  liste=${fall%|*}
  if tabelle "$arbeit/${liste//;/;$arbeit/}"; then
    falsch "the key list $liste was accepted"
  elif ! tr -s ' \n' ' ' <tabelle.log | grep -q "${fall#*|}"; then
    falsch "the key list $liste was refused without \"${fall#*|}\": $(cat tabelle.log)"
  fi
done
tabelle "a.der" || falsch "a relative key path was refused: $(cat tabelle.log)"
tabelle "" || falsch "no keys were refused: $(cat tabelle.log)"

# The keyed build, as an operator makes it.
(cd "$quellen" && cmake --preset "$preset" -B "$arbeit/build" \
  -DQUENDREL_SERVICE_KEYS="$arbeit/a.der;$arbeit/b.der" >"$arbeit/konfiguration.log" 2>&1) ||
  abbruch "the keyed configure failed: $(tail -n 20 "$arbeit/konfiguration.log")"
cmake --build "$arbeit/build" --target "$ziel" -j "$(nproc)" >"$arbeit/bau.log" 2>&1 ||
  abbruch "the keyed build failed: $(tail -n 20 "$arbeit/bau.log")"
geschluesselt=$(find "$arbeit/build" -maxdepth 1 -type f -name "$ziel*" -perm -u+x | head -n 1)
[ -n "$geschluesselt" ] || abbruch "no $ziel in $arbeit/build"

markenStelle() {  # FILE: the offset of the one marker, or a failure naming how many there are
  local stellen
  stellen=$(grep -obaF -- "$marke" "$1" | cut -d: -f1)
  [ "$(wc -w <<<"$stellen")" = 1 ] || { echo "$(wc -w <<<"$stellen") markers in $1" >&2; return 1; }
  echo "$stellen"
}
hexAb() {  # FILE OFFSET COUNT
  od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -d ' \n'
}

stelle=$(markenStelle "$release") || abbruch "the release image: see above"
neu=$(markenStelle "$geschluesselt") || abbruch "the keyed image: see above"
[ "$stelle" = "$neu" ] || falsch "the table lies at $neu, in the release image at $stelle"
[ "$(stat -c %s "$release")" = "$(stat -c %s "$geschluesselt")" ] ||
  falsch "$(stat -c %s "$geschluesselt") bytes, the release image $(stat -c %s "$release")"
[ "$(hexAb "$release" $((stelle + 19)) 131)" = "$(printf '%0262d' 0)" ] ||
  falsch "the release image's marker is not followed by a zero byte and two empty slots"
[ "$(hexAb "$geschluesselt" $((stelle + 19)) 1)" = 00 ] || falsch "the marker lacks its zero byte"
for k in 0 1; do
  datei=$([ $k = 0 ] && echo a.der || echo b.der)
  [ "$(hexAb "$geschluesselt" $((stelle + 20 + 65 * k)) 65)" = "$(hexAb "$datei" 26 65)" ] ||
    falsch "slot $k does not hold the point of $datei"
done

# Where else the bytes may differ: the PE checksum, or the ELF build id's bytes.
erlaubt=()
if [ "$(hexAb "$release" 0 2)" = 4d5a ]; then
  pe=$(od -An -tu4 -j 60 -N 4 "$release" | tr -d ' ')
  erlaubt+=("$((pe + 24 + 64)) 4")
else
  # The note's section: name size, description size and type, 4 bytes each, "GNU\0", the id.
  note=$(readelf -S -W "$release" | sed -n 's/.*\.note\.gnu\.build-id *NOTE *[0-9a-f]* \([0-9a-f]*\) \([0-9a-f]*\).*/\1 \2/p')
  if [ -n "$note" ]; then
    read -r anfang laenge <<<"$note"
    erlaubt+=("$((16#$anfang + 16)) $((16#$laenge - 16))")
  fi
fi
erlaubt+=("$((stelle + 20)) 130")
while read -r ort _ _; do
  ort=$((ort - 1))
  drin=0
  for bereich in "${erlaubt[@]}"; do
    read -r anfang laenge <<<"$bereich"
    [ "$ort" -ge "$anfang" ] && [ "$ort" -lt $((anfang + laenge)) ] && drin=1
  done
  [ "$drin" = 1 ] || { falsch "the images differ at byte $ort, outside the table"; break; }
done < <(cmp -l "$release" "$geschluesselt")

for spur in "$arbeit" dienst_schluessel.inc; do
  grep -qaF -- "$spur" "$geschluesselt" && falsch "the keyed image holds \"$spur\""
done

[ "$fehler" = 0 ] && echo "keyed-build: ok: $preset $ziel with two keys differs only in its table"

# Blocks signed with the keys made above, for the keyed launcher's runs: on Linux here, keyed and
# not; under Wine by the end-to-end program signatur_e2e, which takes them from here.
"$quellen/tests/keyed-build/bloecke.sh" "$arbeit" || fehler=1
if [ "$preset" = linux ]; then
  "$quellen/tests/keyed-build/linux_lauf.sh" "$geschluesselt" "$release" "$arbeit" || fehler=1
fi
exit "$fehler"
