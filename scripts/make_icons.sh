#!/usr/bin/env bash
# Renders the scalable icon (data/icons/tonnelix.svg, the logo's record) to the PNG sizes that are
# installed beside it, and Windows' .ico of them. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
for size in 48 128 256; do
    rsvg-convert -w "$size" -h "$size" "$here/data/icons/tonnelix.svg" \
        -o "$here/data/icons/tonnelix-$size.png"
done
# Windows' icon: the same PNGs in one .ico (PNG entries, which Windows reads since Vista).
python3 - "$here/data/icons" <<'PY'
import struct, sys
folder = sys.argv[1]
images = [open(f"{folder}/tonnelix-{size}.png", "rb").read() for size in (48, 128, 256)]
head = struct.pack("<HHH", 0, 1, len(images))
offset = len(head) + 16 * len(images)
entries = b""
for size, data in zip((48, 128, 256), images):
    side = size % 256  # 0 means 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(f"{folder}/tonnelix.ico", "wb").write(head + entries + b"".join(images))
PY
