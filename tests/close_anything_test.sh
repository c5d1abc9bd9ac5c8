#!/usr/bin/env bash
# Whatever is open, a close ends the real program at once, as a close of the window does when
# nothing is: under a real X server, with the toolkit's own box, prompt, open dialog, or a drop's
# progress or summary box up, asked by MPRIS Quit, by the window manager (WM_DELETE_WINDOW on the
# main window, which the box blocks) and by the session's end (SIGTERM; SIGINT and SIGHUP on two
# rows). Each time: exit status 0 within a second, nothing created from the cancelled dialog, no
# box or window after the close, what a drop committed kept, and the library closed whole (no
# -wal or -shm left beside it).
# Usage: close_anything_test.sh TONNELIX WM_DELETE XDND_DROP
set -euo pipefail
binary=$(realpath "$1")
wm_delete=$(realpath "$2")
xdnd_drop=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../scripts/xvfb.sh"
start_desktop

# A file that has an audio ending and is none: playing it opens the box.
printf 'pas du son\n' >"$work/faux.mp3"

# A folder whose drop ends in its summary box: one song in, one file ignored.
mkdir -p "$work/summary"
: >"$work/summary/chanson.mp3"
: >"$work/summary/notes.txt"
# A tree large enough that its walk and import keep the progress box up for seconds.
tree_songs=300000
/usr/bin/python3 - "$work/tree" $((tree_songs / 1000)) <<'EOF'
import os, sys
for folder in range(int(sys.argv[2])):
    path = f"{sys.argv[1]}/{folder:03}"
    os.makedirs(path)
    for song in range(1000):
        os.close(os.open(f"{path}/chanson {song:04}.mp3", os.O_CREAT | os.O_WRONLY))
EOF

# Drops FOLDER on the library screen the way a file manager does, in the background: the drop
# ends only once its boxes are closed.
drop_folder() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    "$xdnd_drop" "$window" $((WIDTH / 2)) $((HEIGHT / 2)) "file://$1" 2>>"$work/drop_err" &
    drop_pid=$!
}

# What is open when the close comes; each opens it on the running program in $library.
open_box() {
    gdbus call --session -d org.mpris.MediaPlayer2.tonnelix -o /org/mpris/MediaPlayer2 \
        -m org.mpris.MediaPlayer2.Player.OpenUri "file://$work/faux.mp3" >/dev/null
    wait_window Erreur >/dev/null || fail "no box for a file that will not play"
}
open_prompt() {
    # From the search field: down to the list, then Tab to "Créer une Playlist".
    keys ctrl+f Down Tab space
    wait_window "Créer Playlist" >/dev/null || fail "no prompt for a new playlist"
    xdotool type --delay 50 Nouvelle  # typed, not confirmed: the close cancels it
}
open_progress_box() {
    drop_folder "$work/tree"
    wait_window Importation >/dev/null || fail "no progress box for a drop of $tree_songs files"
}
open_summary_box() {
    drop_folder "$work/summary"
    wait_window Succès >/dev/null || fail "no summary box after a drop with a file ignored"
}
open_import_dialog() {
    # From the search field: back to "Importer des chansons".
    keys ctrl+f shift+Tab space
    wait_window "Choisissez des chansons" >/dev/null || fail "no open dialog for an import"
}

# How the close comes.
close_by_quit() {
    gdbus call --session --timeout 2 -d org.mpris.MediaPlayer2.tonnelix -o /org/mpris/MediaPlayer2 \
        -m org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
}
close_by_window_manager() { "$wm_delete" "$window"; }
close_by_session_end() { kill -TERM "$app_pid"; }
close_by_interrupt() { kill -INT "$app_pid"; }  # Ctrl+C in the terminal it was started from
close_by_hangup() { kill -HUP "$app_pid"; }     # that terminal closed

passed=0
# Songs each case's library holds after the close: what a drop committed stays.
declare -A songs_kept=([box]=0 [prompt]=0 [import_dialog]=0 [summary_box]=1)
for what in box prompt progress_box summary_box import_dialog; do
    hows=(quit window_manager session_end)
    # The other signals a session or a terminal sends take the same road: shown on two rows.
    case $what in box | progress_box) hows+=(interrupt hangup) ;; esac
    for how in "${hows[@]}"; do
        case_name="$what closed by $how"
        library=$work/$what-$how
        mkdir -p "$library"
        (cd "$library" && exec "$binary" >"$work/out" 2>"$work/err") &
        app_pid=$!
        window=$(wait_window Tonnelix) || fail "$case_name: no window titled Tonnelix"
        xdotool windowfocus --sync "$window"
        expect "$case_name: the media controls are up" Stopped status
        "open_$what"
        asked=$(date +%s%N)
        "close_by_$how"
        status=
        while [ $(($(date +%s%N) - asked)) -lt 1000000000 ]; do
            if ! kill -0 "$app_pid" 2>/dev/null; then
                status=0
                wait "$app_pid" || status=$?
                break
            fi
            sleep 0.01
        done
        [ -n "$status" ] || fail "$case_name: still running 1 s after the close was asked"
        took=$((($(date +%s%N) - asked) / 1000000))
        app_pid=
        # A drop cut short by the close waits in vain for its end.
        [ -z "${drop_pid:-}" ] || { kill "$drop_pid" 2>/dev/null || true; drop_pid=; }
        [ "$status" -eq 0 ] || fail "$case_name: exit status $status: $(cat "$work/err")"
        for left in tonnelix.db-wal tonnelix.db-shm; do
            [ ! -e "$library/$left" ] || fail "$case_name: $left left beside the library"
        done
        playlists=$(sqlite3 "$library/tonnelix.db" "SELECT count(*) FROM playlists")
        [ "$playlists" -eq 0 ] || fail "$case_name: the cancelled prompt made a playlist"
        [ "$(sqlite3 "$library/tonnelix.db" "PRAGMA integrity_check")" = ok ] ||
            fail "$case_name: the library is damaged"
        songs=$(sqlite3 "$library/tonnelix.db" "SELECT count(*) FROM songs")
        if [ -n "${songs_kept[$what]:-}" ]; then
            [ "$songs" -eq "${songs_kept[$what]}" ] ||
                fail "$case_name: $songs songs kept, ${songs_kept[$what]} expected"
        elif [ "$songs" -ge "$tree_songs" ]; then
            fail "$case_name: the drop went on to its end after the close"
        fi
        echo "$case_name: exit 0 in $took ms, $songs songs kept"
        passed=$((passed + 1))
    done
done
echo "$passed passed, 0 failed"
