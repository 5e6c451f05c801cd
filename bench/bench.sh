#!/usr/bin/env bash
# The benchmark behind `make bench`: the size of the release launcher and the cost of its start
# under Wine, as a table, and the size of the Linux launcher as one more row. Never a test: a missed goal is reported, not failed; the exit status is
# non-zero only when the benchmark itself could not run.
#   bench/bench.sh [ROUNDS]       (default 15 runs of each kind; QUENDREL_BENCH_ROUNDS also sets it)
# QUENDREL_BENCH_BUILD (the windows build folder, default build/windows), QUENDREL_BENCH_LINUX (the
# linux build folder, default build/linux), QUENDREL_BENCH_WORK (its
# own files, default build/bench) and QUENDREL_BENCH_PREFIX (default QUENDREL_BENCH_WORK/prefix)
# let a second checkout run beside.
#
# How the starts are set up:
# - The launcher runs as the installed copy (%LOCALAPPDATA%\Quendrel\Quendrel.exe, with a tail
#   block), so the installation is skipped.
# - "Nothing to find": no default browser in the registry and empty search roots, so the launcher
#   runs the real reg once (one export shows both keys of the default browser empty) and hands the
#   address to rundll32. A copy of the empty program stands in for rundll32: the real one would
#   open a browser.
# - The default browser is a copy of the empty program at a Chrome path, registered as the https
#   handler for the real reg to find in the older key (two reg runs, then the browser).
# - The empty GUI program is built and linked like the launcher, and runs from the same kind of
#   place with the same environment.
# The runner (bench-laeufer.exe) times each start from CreateProcessW to the end of the last
# process of its job, in a Wine prefix of its own (build/bench/prefix) with a persistent wineserver.
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
bau=${QUENDREL_BENCH_BUILD:-$wurzel/build/windows}
linux=${QUENDREL_BENCH_LINUX:-$wurzel/build/linux}/quendrel
runden=${1:-${QUENDREL_BENCH_ROUNDS:-15}}
arbeit=${QUENDREL_BENCH_WORK:-$wurzel/build/bench}
prefix=${QUENDREL_BENCH_PREFIX:-$arbeit/prefix}
fall=$arbeit/case

for datei in "$bau/Quendrel.exe" "$bau/bench/bench-leer.exe" "$bau/bench/bench-laeufer.exe"; do
  [ -f "$datei" ] || { echo "bench: $datei is missing; build the windows preset first" >&2; exit 1; }
done
[ -f "$linux" ] || { echo "bench: $linux is missing; build the linux preset first" >&2; exit 1; }

rm -rf "$fall"
mkdir -p "$fall"/{small,padded}/local/Quendrel "$fall"/{bin,roaming,programs,programs86,work}
mkdir -p "$fall/browser/Google/Chrome/Application"
cp "$bau/bench/bench-leer.exe" "$fall/empty.exe"
cp "$bau/bench/bench-leer.exe" "$fall/bin/rundll32.exe"
cp "$bau/bench/bench-leer.exe" "$fall/browser/Google/Chrome/Application/chrome.exe"

block=$'\n#QAVR-ZIEL#{"url":"https://quendrel.example"}#QAVR-ENDE#\n'
klein=$fall/small/local/Quendrel/Quendrel.exe
gross=$fall/padded/local/Quendrel/Quendrel.exe
cp "$bau/Quendrel.exe" "$klein"
printf '%s' "$block" >>"$klein"
# Sparse: a hole up to 1 GiB, then the block; no real GiB is written.
cp "$bau/Quendrel.exe" "$gross"
truncate -s 1073741824 "$gross"
printf '%s' "$block" >>"$gross"

tabelle=$arbeit/table.md
rm -f "$tabelle" "$tabelle.failed"
# The runner has no console; it writes the table (or its failure) to a file, shown below. Wine's
# menu builder stays on, as on a machine of Wine's users (off, Wine's explorer adds about a second
# to every console host); the runs make no links, and what it writes goes to the work folder.
mkdir -p "$arbeit/xdg-data" "$arbeit/xdg-config"
QUENDREL_WINE_MENUBUILDER=1 XDG_DATA_HOME=$arbeit/xdg-data XDG_CONFIG_HOME=$arbeit/xdg-config \
WINEPREFIX=$prefix "$wurzel/scripts/mit-wine.sh" \
  wine "$bau/bench/bench-laeufer.exe" "$bau/Quendrel.exe" "$fall" "$tabelle" "$runden" \
  </dev/null >/dev/null 2>&1 || true

if [ ! -s "$tabelle" ]; then
  cat "$tabelle.failed" 2>/dev/null || echo "bench: the runner wrote no table" >&2
  exit 1
fi
# The Linux launcher's size joins the table as its last row; no start of it is timed here.
bytes=$(stat -c %s "$linux")
kib=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }')
status=$([ "$bytes" -le 1048576 ] && echo meets || echo misses)
awk -v name="size of build/linux/quendrel, icons inside" -v wert="$kib KiB ($bytes bytes)" \
    -v status="$status" '
  function zeile() { printf "| %d | %s | %s | ≤ 1 MiB | %s |\n", zeilen - 1, name, wert, status }
  /^\|/ { zeilen++; print; next }
  zeilen && !fertig { zeile(); fertig = 1 }
  { print }
  END { if (!fertig) zeile() }' "$tabelle"
echo
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
  "$(wine --version 2>/dev/null), $(uname -sr)"
rm -rf "$fall"
