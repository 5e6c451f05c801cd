#!/usr/bin/env bash
# Renders the logo and packs launcher/icon.ico: seven PNG images, 16 to 256 px, 32-bit RGBA.
# The build only embeds the committed icon.ico; run this after changing the artwork and commit
# the result. The small sizes come from the simplified drawing, which keeps its bars apart.
set -eu

hier="$(cd "$(dirname "$0")/.." && pwd)"
"$hier/scripts/setup.sh" librsvg2-bin icoutils

quelle="$hier/launcher/icon"
ziel="$hier/launcher/icon.ico"
arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT

bilder=()
for groesse in 16 24 32 48 64 128 256; do
  svg="$quelle/quendrel.svg"
  [ "$groesse" -le 32 ] && svg="$quelle/quendrel-klein.svg"
  png="$arbeit/$groesse.png"
  rsvg-convert --format=png --width="$groesse" --height="$groesse" "$svg" --output="$png"
  bilder+=("--raw=$png")
done

icotool --create --output="$ziel" "${bilder[@]}"
icotool --list "$ziel"
