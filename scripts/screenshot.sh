#!/usr/bin/env bash
# Starts the real program under Xvfb in a scratch directory and writes a PNG of its main window.
# Usage: scripts/screenshot.sh OUT.png [DATABASE] [LOGO]
#   DATABASE  a tonnelix.db to copy into the scratch directory (default: a new, empty library)
#   LOGO      a picture to use as image/TONNELIX.png (default: the repository's logo; "none" for none)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: screenshot.sh OUT.png [DATABASE] [LOGO]}")
db=${2:-}
logo=${3:-$here/image/TONNELIX.png}
binary=$here/build/tonnelix
[ -x "$binary" ] || "$here/scripts/build.sh" "$here/build" Release

scratch=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
[ -n "$db" ] && cp "$db" "$scratch/tonnelix.db"
if [ "$logo" != none ]; then
    mkdir -p "$scratch/image"
    cp "$logo" "$scratch/image/TONNELIX.png"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$scratch" && exec "$binary") &
app_pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Tonnelix$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no Tonnelix window appeared" >&2; exit 1; }
sleep 0.5  # let the first frames paint
import -window "$window" "$out"
echo "$out"
