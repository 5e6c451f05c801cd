#!/usr/bin/env bash
# What the release launcher must be to run on every current distribution, read from the file:
# an x86-64 ELF64 program without symbols, the C++ run-time and libgcc inside (not among the
# libraries it needs), no glibc symbol newer than GLIBC_2.34, and no path of the build in it.
#   artefakt_test.sh PROGRAMM [QUELLORDNER]
set -u
programm=$1
quellen=${2:-}
hoechste=2.34
fehler=0

falsch() {
  echo "linux-artefact: $*" >&2
  fehler=1
}

[ -f "$programm" ] || { echo "linux-artefact: $programm is missing" >&2; exit 1; }

kopf=$(readelf -h "$programm") || { echo "linux-artefact: readelf -h failed" >&2; exit 1; }
grep -Eq '^ *Class: *ELF64$' <<<"$kopf" || falsch "not ELF64: $(grep -E '^ *Class:' <<<"$kopf")"
grep -Eq '^ *Machine: *Advanced Micro Devices X86-64$' <<<"$kopf" ||
  falsch "not x86-64: $(grep -E '^ *Machine:' <<<"$kopf")"

if readelf -S -W "$programm" | grep -Eq '[[:space:]]\.symtab[[:space:]]'; then
  falsch "not stripped: it has a .symtab section"
fi

while read -r bibliothek; do
  case $bibliothek in
    libstdc++*|libgcc_s*) falsch "needs the shared library $bibliothek" ;;
  esac
done < <(readelf -d -W "$programm" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')

# Dynamic symbols as objdump -T prints them: "... (GLIBC_2.34) __libc_start_main".
symbole=$(objdump -T "$programm") || { echo "linux-artefact: objdump -T failed" >&2; exit 1; }
gesehen=0
while read -r version symbol; do
  gesehen=1
  if [ "$(printf '%s\n%s\n' "$version" "$hoechste" | sort -V | tail -n1)" != "$hoechste" ]; then
    falsch "$symbol needs GLIBC_$version, newer than GLIBC_$hoechste"
  fi
done < <(sed -n 's/.*[( ]GLIBC_\([0-9][0-9.]*\))\{0,1\}[[:space:]]\{1,\}\([^[:space:]]\{1,\}\)$/\1 \2/p' <<<"$symbole")
[ "$gesehen" = 1 ] || falsch "no GLIBC_ versions found in objdump -T: is glibc linked dynamically?"

# The stamping tool finds the service's key table by its marker: exactly one in the image.
marken=$(grep -oaF '#QAVR-SCHLUESSEL-1#' "$programm" | wc -l)
[ "$marken" = 1 ] || falsch "the key table's marker is there $marken times, not once"

if [ -n "$quellen" ] && grep -Fq -- "$quellen" "$programm"; then
  falsch "holds the source path $quellen"
fi

[ "$fehler" = 0 ] && echo "linux-artefact: $programm passes"
exit "$fehler"
