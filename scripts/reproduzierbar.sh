#!/usr/bin/env bash
# Builds Quendrel.exe twice from clean clones of one commit, in two folders of different names and
# depths, under different time zones and locales, and compares the two files byte for byte.
#   scripts/reproduzierbar.sh [COMMIT]        (default: HEAD; run by `make test`)
# Prints the SHA-256 of the release build; exits 1 when the two builds differ.
# QUENDREL_KEEP=1 keeps the work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$wurzel" rev-parse --verify "${1:-HEAD}^{commit}")

arbeit=$(mktemp -d /tmp/quendrel-reproducible.XXXXXX)
aufraeumen() {
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "reproduzierbar: kept $arbeit" >&2; else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT

# bauen FOLDER TZ LOCALE: a fresh clone at the commit, the release target of the windows preset.
bauen() {
  local quelle=$1
  git clone -q --no-checkout "$wurzel" "$quelle"
  git -C "$quelle" -c advice.detachedHead=false checkout -q "$commit"
  (
    cd "$quelle"
    export TZ=$2 LC_ALL=$3
    cmake --preset windows >"$quelle.configure.log" 2>&1 &&
      cmake --build build/windows --target Quendrel -j "$(nproc)" >"$quelle.build.log" 2>&1
  ) || { echo "reproduzierbar: the build in $quelle failed:" >&2; tail -n 20 "$quelle".*.log >&2; return 1; }
}

bauen "$arbeit/a" UTC C
bauen "$arbeit/second/a-much-longer-path/quendrel" Pacific/Kiritimati C.UTF-8

eins=$arbeit/a/build/windows/Quendrel.exe
zwei=$arbeit/second/a-much-longer-path/quendrel/build/windows/Quendrel.exe
summe=$(sha256sum "$eins" | cut -d' ' -f1)
if ! cmp -s "$eins" "$zwei"; then
  echo "reproduzierbar: FAILED: two builds of $commit differ:" >&2
  sha256sum "$eins" "$zwei" >&2
  cmp -l "$eins" "$zwei" | head -n 20 >&2 || true
  exit 1
fi
echo "reproduzierbar: ok: two clean builds of $commit give the same Quendrel.exe"
echo "$summe  Quendrel.exe"
