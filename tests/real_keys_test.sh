#!/usr/bin/env bash
# The real program under a real X server, driven by real key presses (xdotool), as a user at the
# keyboard drives it; each effect is read where it shows from outside: the database file, the
# player over MPRIS (playerctl), and the accessibility tree a screen reader reads. Last, the window
# is unmapped: its title rests, and goes on once it is mapped again.
# Usage: real_keys_test.sh TONNELIX WM_DELETE
set -euo pipefail
binary=$(realpath "$1")
wm_delete=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../scripts/xvfb.sh"
start_desktop

# Three songs of silence, long enough to pause, and one empty playlist.
library=$work/library
mkdir -p "$library/music"
write_silences "$library/music" 30 Alpha Bravo Charlie
sqlite3 "$library/tonnelix.db" <<EOF
CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, file_path TEXT);
CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE);
CREATE TABLE playlist_songs (playlist_id INTEGER, song_id INTEGER,
    FOREIGN KEY (playlist_id) REFERENCES playlists(id), FOREIGN KEY (song_id) REFERENCES songs(id),
    UNIQUE (playlist_id, song_id));
INSERT INTO songs (title, file_path) VALUES
    ('Alpha', '$library/music/Alpha.wav'), ('Bravo', '$library/music/Bravo.wav'),
    ('Charlie', '$library/music/Charlie.wav');
INSERT INTO playlists (name) VALUES ('Favoris');
EOF

(cd "$library" && exec "$binary" >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
xdotool windowfocus --sync "$window"

a11y() { read_a11y "$here/tools/a11y.py" "$@"; }
sql() { sqlite3 "$library/tonnelix.db" "$1"; }

expect "the media controls are up" Stopped status

# 1. Find a title, go down to it and play it.
keys ctrl+f
xdotool type --delay 80 Bravo
keys Down Return
expect "Return plays the row" Playing status
expect "the track playing" Bravo playerctl -p tonnelix metadata xesam:title
expect "the player screen's focus" "push button|Pause|Tonnelix" a11y focus

# 2. Space pauses; Escape goes back to the library, the focus on the list it was on.
keys space
expect "Space pauses" Paused status
keys Escape
expect "the focus back on the library list" "list|Bibliothèque de chansons:Bravo|Tonnelix" a11y focus

# 3. Ctrl+F then Escape: the whole list again.
keys ctrl+f
expect "Ctrl+F reaches the search field" "text|Rechercher une chanson|Tonnelix" a11y focus
keys Escape
expect "Escape shows every title" 3 a11y rows "Bibliothèque de chansons"

# 4. Down to the first row, its menu, "Ajouter à une playlist", Return in the chooser.
keys Down shift+F10 Down Return
focus_window "Choisir une Playlist"
keys Return
expect "the song is in the playlist" "Favoris|Alpha" sql \
    "SELECT p.name || '|' || s.title FROM playlist_songs m JOIN playlists p ON p.id = m.playlist_id
     JOIN songs s ON s.id = m.song_id"
focus_window "Succès"
keys Return
expect "the chooser has the focus again" "list|Playlists:Favoris|Choisir une Playlist" a11y focus
keys Escape
expect "the library list has the focus again" "list|Bibliothèque de chansons:Alpha|Tonnelix" a11y focus

# 5. "Voir mes Playlists" from the keyboard, F2, a new name, Return.
keys Tab Tab
expect "Tab reaches the playlists button" "push button|Voir mes Playlists|Tonnelix" a11y focus
keys space
focus_window "Mes Playlists"
keys Down F2
focus_window "Renommer Playlist"
xdotool type --delay 80 "Soiree du jeudi"  # ASCII: xdotool remaps a key for any other letter, racily
keys Return
expect "the playlist is renamed" "Soiree du jeudi" sql "SELECT name FROM playlists"
focus_window "Succès"
keys Return

# 6. Out of sight, the title rests: the main thread stays asleep while the window is unmapped.
wakeups() {
    awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { n += $2 } END { print n }' \
        "/proc/$app_pid/task/$app_pid/status"
}
for id in $(xdotool search --name '^(Mes Playlists|Choisir une Playlist)$' 2>/dev/null); do
    xdotool windowunmap --sync "$id" 2>/dev/null || true
done
xdotool windowunmap --sync "$window"
sleep 1
before=$(wakeups)
sleep 3
asleep=$(($(wakeups) - before))
xdotool windowmap --sync "$window"
sleep 0.5
before=$(wakeups)
sleep 3
awake=$(($(wakeups) - before))
echo "main thread wake-ups in 3 s: $asleep unmapped, $awake mapped"
[ "$asleep" -le 5 ] || fail "the main thread woke $asleep times in 3 s while the window was unmapped"
[ "$awake" -ge 15 ] || fail "the main thread woke only $awake times in 3 s once mapped again"

"$wm_delete" "$window"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status after the close request"
echo "1 passed, 0 failed"
