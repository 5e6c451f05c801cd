#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on a working copy of its committed seed corpus, so
# that what a run learns never lands in the source tree.
#   laufen.sh BUILD SECONDS [fresh]
# With "fresh" every run starts from the committed seeds alone (make test); without it the
# working copy from earlier runs is kept and grows (make fuzz).
set -eu

build=$1
sekunden=$2
art=${3:-weiter}
quelle=$(cd "$(dirname "$0")" && pwd)/corpus
fehlgeschlagen=0

for korpus in "$quelle"/*/; do
  name=$(basename "$korpus")
  programm=$build/tests/fuzz/fuzz-$name
  arbeit=$build/fuzz/corpus/$name
  funde=$build/fuzz/findings/$name
  protokoll=$build/fuzz/$name.log
  [ "$art" = fresh ] && rm -rf "$arbeit"
  mkdir -p "$arbeit" "$funde"
  cp -n "$korpus"* "$arbeit"/
  if ! "$programm" -max_total_time="$sekunden" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$funde/" "$arbeit" >"$protokoll" 2>&1; then
    tail -n 40 "$protokoll" >&2
    echo "fuzz: $name FAILED; the input is in $funde, the full output in $protokoll" >&2
    fehlgeschlagen=1
    continue
  fi
  echo "fuzz: $name ok for ${sekunden}s ($(grep -ao 'Done [0-9]* runs' "$protokoll" | grep -o '[0-9]*') runs, corpus $(ls "$arbeit" | wc -l) inputs)"
done
exit $fehlgeschlagen
