#!/usr/bin/env bash
# Builds Quendrel.exe and the Linux launcher twice from clean clones of one commit, in two folders
# of different names and depths, under different time zones and locales, and compares the builds
# byte for byte.
#   scripts/reproduzierbar.sh [COMMIT]        (default: HEAD; run by `make test`)
# Prints the SHA-256 of both release builds; exits 1 when two builds differ.
# QUENDREL_KEEP=1 keeps the work folder for a look afterwards.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$wurzel" rev-parse --verify "${1:-HEAD}^{commit}")

arbeit=$(mktemp -d /tmp/quendrel-reproducible.XXXXXX)
aufraeumen() {
  if [ "${QUENDREL_KEEP:-}" = 1 ]; then echo "reproduzierbar: kept $arbeit" >&2; else rm -rf "$arbeit"; fi
}
trap aufraeumen EXIT

# bauen FOLDER TZ LOCALE: a fresh clone at the commit, the release targets of the windows and the
# linux preset.
bauen() {
  local quelle=$1
  git clone -q --no-checkout "$wurzel" "$quelle"
  git -C "$quelle" -c advice.detachedHead=false checkout -q "$commit"
  (
    cd "$quelle"
    export TZ=$2 LC_ALL=$3
    cmake --preset windows >"$quelle.configure.log" 2>&1 &&
      cmake --build build/windows --target Quendrel -j "$(nproc)" >"$quelle.build.log" 2>&1 &&
      cmake --preset linux >>"$quelle.configure.log" 2>&1 &&
      cmake --build build/linux --target quendrel -j "$(nproc)" >>"$quelle.build.log" 2>&1
  ) || { echo "reproduzierbar: the build in $quelle failed:" >&2; tail -n 20 "$quelle".*.log >&2; return 1; }
}

bauen "$arbeit/a" UTC C
bauen "$arbeit/second/a-much-longer-path/quendrel" Pacific/Kiritimati C.UTF-8

# vergleichen RELATIVE NAME: the file in both clones, byte for byte; prints its SHA-256.
vergleichen() {
  local eins=$arbeit/a/$1 zwei=$arbeit/second/a-much-longer-path/quendrel/$1
  if ! cmp -s "$eins" "$zwei"; then
    echo "reproduzierbar: FAILED: two builds of $commit give different $2:" >&2
    sha256sum "$eins" "$zwei" >&2
    cmp -l "$eins" "$zwei" | head -n 20 >&2 || true
    return 1
  fi
  echo "$(sha256sum "$eins" | cut -d' ' -f1)  $2"
}

summen=$(vergleichen build/windows/Quendrel.exe Quendrel.exe && vergleichen build/linux/quendrel quendrel) ||
  exit 1
echo "reproduzierbar: ok: two clean builds of $commit give the same Quendrel.exe and quendrel"
echo "$summen"
