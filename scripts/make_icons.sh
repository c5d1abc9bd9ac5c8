#!/usr/bin/env bash
# Renders the scalable icon (data/icons/tonnelix.svg, the logo's record) to the PNG sizes that are
# installed beside it. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
for size in 48 128 256; do
    rsvg-convert -w "$size" -h "$size" "$here/data/icons/tonnelix.svg" \
        -o "$here/data/icons/tonnelix-$size.png"
done
