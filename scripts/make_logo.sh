#!/usr/bin/env bash
# Draws the Tonnelix logo (a record with a barrel-stave label and the name) into image/TONNELIX.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/image/TONNELIX.png}
mkdir -p "$(dirname "$out")"
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
convert -size 600x480 xc:'#101010' \
    -fill '#1c1c1c' -stroke '#2e2e2e' -strokewidth 2 -draw 'circle 300,200 300,40' \
    -fill none -stroke '#262626' -strokewidth 1 \
    -draw 'circle 300,200 300,60' -draw 'circle 300,200 300,80' -draw 'circle 300,200 300,100' \
    -draw 'circle 300,200 300,120' \
    -stroke none -fill '#c8742c' -draw 'circle 300,200 300,135' \
    -fill '#8a4a1a' -draw 'rectangle 236,178 364,184' -draw 'rectangle 236,216 364,222' \
    -fill '#101010' -draw 'circle 300,200 300,192' \
    -font "$font" -pointsize 72 -fill '#f0a040' -stroke '#7a3d10' -strokewidth 2 \
    -gravity south -annotate +0+20 'TONNELIX' \
    -depth 8 "$out"
