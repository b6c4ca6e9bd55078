#!/usr/bin/env bash
# Regenerates the application icons from the game's own die picture (needs ImageMagick's convert).
set -euo pipefail
cd "$(dirname "$0")/.."
convert_tool=/usr/bin/convert
for size in 48 64 128 256; do
    pad=$((size / 32))
    corner=$((size * 5 / 32))
    die=$((size * 11 / 16))
    "$convert_tool" -size "${size}x${size}" xc:none -fill '#2e7d5b' \
        -draw "roundrectangle $pad,$pad $((size - 1 - pad)),$((size - 1 - pad)) $corner,$corner" \
        \( data/pictures/die_5.png -resize "${die}x${die}" \) -gravity center -composite \
        -depth 8 -strip "packaging/icons/vantora-$size.png"
done
