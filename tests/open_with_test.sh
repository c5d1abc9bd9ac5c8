#!/usr/bin/env bash
# "Open with Tonnelix": the real program given files, URIs and options on its command line, with
# no Tonnelix on the session bus and then with one running. What it plays is read over MPRIS, its
# boxes in the accessibility tree, and what it left on disk from the folders it ran in.
# Usage: open_with_test.sh TONNELIX WM_DELETE
set -euo pipefail
binary=$(realpath "$1")
wm_delete=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../scripts/xvfb.sh"
start_desktop

music=$work/music
mkdir -p "$music" "$work/first" "$work/second" "$work/options"
write_silences "$music" 30 Alpha Bravo
printf 'OggS' >"$music/Clip.ogg"
a11y() { read_a11y "$here/tools/a11y.py" "$@"; }
title() { playerctl -p tonnelix metadata xesam:title 2>/dev/null || true; }
windows() { xdotool search --onlyvisible --name '^Tonnelix$' 2>/dev/null | wc -l; }
songs() { sqlite3 "$work/first/tonnelix.db" "SELECT count(*) FROM songs"; }

# 1. Options: an answer on the terminal, no window, nothing written.
for case in "--help 0 ^Utilisation" "-h 0 ^Utilisation" "--version 0 ^tonnelix.[0-9]" \
    "-x 2 option.inconnue.:.-x" "--verbose 2 option.inconnue.:.--verbose"; do
    read -r option want pattern <<<"$case"
    got=0
    (cd "$work/options" && exec timeout 10 "$binary" "$option" >"$work/out" 2>"$work/err") || got=$?
    [ "$got" -eq "$want" ] || fail "$option: exit status $got, not $want"
    grep -q "$pattern" "$work/out" "$work/err" || fail "$option printed: $(cat "$work/out" "$work/err")"
done
[ -z "$(ls "$work/options")" ] || fail "an option left files: $(ls "$work/options")"

# 2. No Tonnelix running: it starts and plays the first file, ignoring the others.
(cd "$work/first" && exec "$binary" ../music/Alpha.wav ../music/Bravo.wav >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
expect "the first file plays" Playing status
expect "the first file is the one" Alpha title
grep -q "^Fichiers ignorés, seul le premier est lu : ../music/Bravo.wav$" "$work/out" ||
    fail "no diagnostic line for the file ignored: $(cat "$work/out")"
expect "the file is not added to the library" 0 songs

# 3. One running: another start hands its file over and leaves at once, as the table says.
#    argument (@ for the music folder) | what the running one then plays | the box it shows
hand_over() {
    local argument=${1//@/$music} plays=$2 box=$3 got=0
    (cd "$work/second" && exec timeout 10 "$binary" "$argument" >"$work/out2" 2>"$work/err2") ||
        got=$?
    [ "$got" -eq 0 ] || fail "$argument: the second start exited $got: $(cat "$work/err2")"
    if [ -n "$box" ]; then
        expect "$argument: the box in the running window" \
            "Impossible de lire ce fichier : ${box//@/$work/second}" a11y labels Erreur
        focus_window Erreur
        keys Return
    fi
    expect "$argument: what the running one plays" "$plays" title
    expect "$argument: one window" 1 windows
    [ -z "$(ls "$work/second")" ] || fail "$argument: the second start left $(ls "$work/second")"
}
hand_over "file://@/Bravo.wav" Bravo ""
hand_over "../music/Alpha.wav" Alpha ""
hand_over "http://example.org/Alpha.mp3" Alpha "http://example.org/Alpha.mp3"
hand_over "absente.mp3" Alpha "@/absente.mp3"
hand_over "@/Clip.ogg" Alpha "$music/Clip.ogg"
expect "still playing" Playing status
expect "still nothing added to the library" 0 songs
"$wm_delete" "$window"
wait "$app_pid" || fail "exit status $? after the close request"
app_pid=

# 4. No Tonnelix running and a file it cannot play: the window, with the box in it.
rm -rf "$work/first"/*
(cd "$work/first" && exec "$binary" "http://example.org/Bravo.mp3" >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
expect "the box in the new window" "Impossible de lire ce fichier : http://example.org/Bravo.mp3" \
    a11y labels Erreur
expect "nothing plays" Stopped status
focus_window Erreur
keys Return
"$wm_delete" "$window"
wait "$app_pid" || fail "exit status $? after the close request"
app_pid=

# 5. Three files opened at once on one library, as a file manager starts one process per file:
#    one process is left, in one window, playing one of them; the others exit 0. A plain start
#    on the same library then brings that window up and exits 0 too.
mkdir -p "$work/third"
write_silences "$music" 30 Charlie
starters=()
for name in Alpha Bravo Charlie; do
    (cd "$work/third" && exec "$binary" "../music/$name.wav" >"$work/out-$name" 2>&1) &
    starters+=($!)
done
window=$(wait_window Tonnelix) || fail "no window after three starts at once"
left=()
for _ in $(seq 200); do
    left=()
    for pid in "${starters[@]}"; do kill -0 "$pid" 2>/dev/null && left+=("$pid"); done
    [ "${#left[@]}" -le 1 ] && break
    sleep 0.1
done
[ "${#left[@]}" -eq 1 ] || fail "${#left[@]} of the three starts are still running"
for pid in "${starters[@]}"; do
    [ "$pid" = "${left[0]}" ] && continue
    wait "$pid" || fail "a start that handed its file over exited $?"
done
app_pid=${left[0]}
expect "one of the three plays" Playing status
case $(title) in Alpha | Bravo | Charlie) ;; *) fail "it plays '$(title)'" ;; esac
expect "one window for the three" 1 windows
got=0
(cd "$work/third" && exec timeout 10 "$binary" >"$work/out" 2>&1) || got=$?
[ "$got" -eq 0 ] || fail "a plain second start exited $got: $(cat "$work/out")"
expect "still one window after a plain second start" 1 windows
"$wm_delete" "$window"
wait "$app_pid" || fail "exit status $? after the close request"
app_pid=
[ "$(ls "$work/third")" = tonnelix.db ] || fail "the three starts left $(ls "$work/third")"
echo "1 passed, 0 failed"
