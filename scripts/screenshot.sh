#!/usr/bin/env bash
# Starts the real program under Xvfb in a scratch directory, brings up one of its screens with
# real clicks, and writes a PNG of it.
# Usage: scripts/screenshot.sh OUT.png [--scene NAME] [--db DATABASE] [--logo PICTURE|none]
#                              [--tabs N]
#   library    the main window as it starts (default)
#   player     a double click on the first title: the player screen while it plays
#   menu       a right click on the second title: the library's context menu (whole screen)
#   chooser    "Ajouter à une playlist" from that menu: the playlist chooser
#   playlists  "Voir mes Playlists": a playlists window
#   playlist   a double click on a playlist there: its playlist window
# Without --db, the library holds a few songs whose files are the test fixtures. --tabs presses Tab
# N times in the shown window before the picture, to see where the keyboard's focus stands.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: screenshot.sh OUT.png [--scene NAME] [--db DATABASE] [--logo PICTURE]}")
shift
scene=library db= logo=$here/image/TONNELIX.png tabs=0
while [ $# -gt 0 ]; do
    case $1 in
        --scene) scene=$2; shift 2 ;;
        --db) db=$2; shift 2 ;;
        --logo) logo=$2; shift 2 ;;
        --tabs) tabs=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
binary=$here/build/tonnelix
[ -x "$binary" ] || "$here/scripts/build.sh" "$here/build" Release -DTONNELIX_TESTS=OFF -DTONNELIX_BENCH=OFF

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
CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE);
INSERT INTO playlists (name) VALUES ('Dimanche matin'), ('Soirée d''été'), ('Voiture');
CREATE TABLE playlist_songs (playlist_id INTEGER, song_id INTEGER,
    FOREIGN KEY (playlist_id) REFERENCES playlists(id), FOREIGN KEY (song_id) REFERENCES songs(id),
    UNIQUE (playlist_id, song_id));
INSERT INTO playlist_songs VALUES (1, 1), (1, 3), (1, 4), (2, 2);
SQL
fi
if [ "$logo" != none ]; then
    mkdir -p "$scratch/image"
    cp "$logo" "$scratch/image/TONNELIX.png"
fi

source "$here/scripts/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM

(cd "$scratch" && exec "$binary") &
app_pid=$!
window=$(wait_window Tonnelix)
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

# Where things are in the main window, from a picture of it: the list is the tall white box (its
# right side holds no text) and the playlist buttons the first dark boxes below it.
import -window "$window" "$scratch/layout.png"
cx=$(($(identify -format '%w' "$scratch/layout.png") / 2))
read -r list_top list_bottom < <(runs "$scratch/layout.png" '#FFFFFF' $((cx + 150)) |
    awk '$2 - $1 > 100 { print; exit }')
[ -n "${list_top:-}" ] || { echo "no library list found" >&2; exit 1; }
read -r buttons_top buttons_bottom < <(runs "$scratch/layout.png" '#282828' $((cx + 100)) |
    awk -v below="$list_bottom" '$1 > below { print; exit }')
row_y() { echo $((list_top + 12 + 22 * $1)); }

shot=$window
case $scene in
    library) ;;
    player)
        xdotool mousemove --window "$window" "$cx" "$(row_y 0)" click --repeat 2 --delay 80 1
        sleep 1.3
        ;;
    menu | chooser)
        xdotool mousemove --window "$window" "$cx" "$(row_y 1)" click 3
        sleep 0.5
        shot=root
        if [ "$scene" = chooser ]; then
            xdotool mousemove_relative 30 14 click 1
            shot=$(wait_window 'Choisir une Playlist') && sleep 0.4
        fi
        ;;
    playlists | playlist)
        xdotool mousemove --window "$window" $((cx + 100)) $(((buttons_top + buttons_bottom) / 2)) click 1
        shot=$(wait_window 'Mes Playlists') && sleep 0.4
        if [ "$scene" = playlist ]; then
            xdotool mousemove --window "$shot" 60 24 click --repeat 2 --delay 80 1
            shot=$(wait_window 'Playlist') && sleep 0.4
        fi
        ;;
    *) echo "unknown scene $scene" >&2; exit 2 ;;
esac
if [ "$tabs" -gt 0 ] && [ "$shot" != root ]; then
    xdotool windowfocus --sync "$shot" key --delay 60 --repeat "$tabs" Tab
    sleep 0.3
fi
if [ "$shot" = root ]; then
    import -window root -trim +repage "$out"  # the menu is a window of its own
else
    import -window "$shot" "$out"
fi
echo "$out"
