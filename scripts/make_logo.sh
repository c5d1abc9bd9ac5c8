#!/usr/bin/env bash
# Draws the Tonnelix logo (a record with a barrel-stave label and the name) into
# image/TONNELIX.png, at the size it is shown (500 x 400), so start-up has nothing to resample.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/image/TONNELIX.png}
mkdir -p "$(dirname "$out")"
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
convert -size 500x400 xc:'#101010' \
    -fill '#1c1c1c' -stroke '#2e2e2e' -strokewidth 2 -draw 'circle 250,165 250,35' \
    -fill none -stroke '#262626' -strokewidth 1 \
    -draw 'circle 250,165 250,52' -draw 'circle 250,165 250,69' -draw 'circle 250,165 250,86' \
    -draw 'circle 250,165 250,103' \
    -stroke none -fill '#c8742c' -draw 'circle 250,165 250,115' \
    -fill '#8a4a1a' -draw 'rectangle 197,147 303,152' -draw 'rectangle 197,178 303,183' \
    -fill '#101010' -draw 'circle 250,165 250,158' \
    -font "$font" -pointsize 60 -fill '#f0a040' -stroke '#7a3d10' -strokewidth 2 \
    -gravity south -annotate +0+16 'TONNELIX' \
    -depth 8 "$out"
