#!/usr/bin/env bash
# What the release launcher must be, read from the file: a Windows GUI program that imports
# KERNEL32.dll and msvcrt.dll alone (every other library is loaded at run time from the system
# folder, and only where it is needed), carries no resources, and stays within 512 KiB.
#   artefakt_test.sh PROGRAMM OBJDUMP
set -u
programm=$1
objdump=$2
fehler=0

falsch() {
  echo "windows-artefact: $*" >&2
  fehler=1
}

[ -f "$programm" ] || { echo "windows-artefact: $programm is missing" >&2; exit 1; }
kopf=$("$objdump" -p "$programm") || { echo "windows-artefact: $objdump -p failed" >&2; exit 1; }

importe=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$kopf" | sort | tr '\n' ' ')
[ "$importe" = "KERNEL32.dll msvcrt.dll " ] || falsch "imports $importe instead of KERNEL32.dll msvcrt.dll"

grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$kopf" ||
  falsch "not a GUI program: $(grep -E '^Subsystem' <<<"$kopf")"

# The data directory's entry 2: address and size of the resources, both zero when there are none.
grep -Eq '^Entry 2 0+ 0+ Resource Directory' <<<"$kopf" ||
  falsch "it carries resources: $(grep -E '^Entry 2 ' <<<"$kopf")"

# The stamping tool finds the service's key table by its marker: exactly one in the image.
marken=$(grep -oaF '#QAVR-SCHLUESSEL-1#' "$programm" | wc -l)
[ "$marken" = 1 ] || falsch "the key table's marker is there $marken times, not once"

bytes=$(stat -c %s "$programm")
[ "$bytes" -le 524288 ] || falsch "$bytes bytes, more than 512 KiB"

[ "$fehler" -eq 0 ] && echo "windows-artefact: ok: GUI, imports ${importe% }, no resources, $bytes bytes"
exit "$fehler"
