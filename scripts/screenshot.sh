#!/usr/bin/env bash
# Starts the real program under Xvfb in a scratch directory, brings up one of its screens with
# real clicks, and writes a PNG of it.
# Usage: scripts/screenshot.sh OUT.png [--scene library|player] [--db DATABASE] [--logo PICTURE|none]
#   library  the main window as it starts (default)
#   player   a double click on the first title: the player screen while it plays
# Without --db, the library holds a few songs whose files are the test fixtures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: screenshot.sh OUT.png [--scene NAME] [--db DATABASE] [--logo PICTURE]}")
shift
scene=library db= logo=$here/image/TONNELIX.png
while [ $# -gt 0 ]; do
    case $1 in
        --scene) scene=$2; shift 2 ;;
        --db) db=$2; shift 2 ;;
        --logo) logo=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
binary=$here/build/tonnelix
[ -x "$binary" ] || "$here/scripts/build.sh" "$here/build" Release

scratch=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
if [ -n "$db" ]; then
    cp "$db" "$scratch/tonnelix.db"
else
    # A small library for the picture; the program creates the tables itself on a real start.
    fixtures=$here/tests/fixtures
    sqlite3 "$scratch/tonnelix.db" <<SQL
CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, file_path TEXT);
INSERT INTO songs (title, file_path) VALUES
    ('Aube sur la Loire', '$fixtures/flac16.flac'),
    ('Bal musette', '$fixtures/cbr.mp3'),
    ('Chanson d''automne', '$fixtures/vbr_xing.mp3'),
    ('Danse des vendanges', '$fixtures/tone_one_and_half.WAV');
SQL
fi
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
    window=$(xdotool search --onlyvisible --name '^Tonnelix$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no Tonnelix window appeared" >&2; exit 1; }
sleep 0.5  # let the first frames paint

# Vertical runs (first and last row) of one colour in column X of the window's picture.
runs() {  # picture colour x
    local height
    height=$(identify -format '%h' "$1")
    convert "$1" -crop "1x${height}+$3+0" -depth 8 txt:- |
        awk -v want="$2" -F'[,: ]+' 'NR > 1 {
            hit = index(toupper($0), want) > 0
            if (hit && start < 0) start = $2
            if (!hit && start >= 0) { print start, $2 - 1; start = -1 }
        } BEGIN { start = -1 } END { if (start >= 0) print start, $2 }'
}

case $scene in
    library) ;;
    player)
        import -window "$window" "$scratch/layout.png"
        cx=$(($(identify -format '%w' "$scratch/layout.png") / 2))
        # The list is the tall white box; its right side holds no text.
        list_top=$(runs "$scratch/layout.png" '#FFFFFF' $((cx + 150)) | awk '$2 - $1 > 100 { print $1; exit }')
        [ -n "$list_top" ] || { echo "no library list found" >&2; exit 1; }
        xdotool mousemove --window "$window" "$cx" $((list_top + 12)) click --repeat 2 --delay 80 1
        sleep 1.3
        ;;
    *) echo "unknown scene $scene" >&2; exit 2 ;;
esac
import -window "$window" "$out"
echo "$out"
