#!/usr/bin/env bash
# Draws the program's icon (the emblem of the window's banner: a blue shield with a white tick)
# with ImageMagick into src/app/kelvaro.ico at 256, 48, 32, 24 and 16 pixels. Run it after changing
# the emblem in src/app/Artwork.cpp; the build uses the file that is checked in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
s=256
f() { echo $(($1 * s / 48)); } # the emblem is drawn on a 48-unit square
convert -size ${s}x${s} xc:none -depth 8 \
  -fill 'rgb(40,110,200)' -stroke white -strokewidth $((s / 24)) \
  -draw "polygon $(f 24),$(f 2) $(f 44),$(f 9) $(f 42),$(f 28) $(f 24),$(f 46) $(f 6),$(f 28) $(f 4),$(f 9)" \
  -fill none -stroke white -strokewidth $((s / 10)) \
  -draw "stroke-linecap round stroke-linejoin round polyline $(f 14),$(f 24) $(f 22),$(f 32) $(f 35),$(f 15)" \
  -define icon:auto-resize=256,48,32,24,16 "$root/src/app/kelvaro.ico"
echo "$root/src/app/kelvaro.ico"
