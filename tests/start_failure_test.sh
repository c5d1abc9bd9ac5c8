#!/usr/bin/env bash
# A start that cannot go on, as the desktop's menu starts it: with no terminal to read, the user
# must see a box. The real program under Xvfb, with no sound server and no sound device, or with
# a library file it cannot use: the box "Erreur" (read in the accessibility tree) comes first and
# no main window, then, once it is answered, the line on standard error and the exit status 1.
# Usage: start_failure_test.sh TONNELIX
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../scripts/xvfb.sh"
start_desktop
# The box's text up to the failed step (the reason after it is the system's own).
box_start() {
    { read_a11y "$here/tools/a11y.py" labels Erreur | grep -m1 '^Tonnelix' || true; } |
        cut -d: -f1-2 | sed 's/ $//'
}
: >"$work/empty-alsa.conf"

# case name | how its folder is prepared | the failed step, as the box and the line name it
start_fails() {
    local name=$1 prepare=$2 step=$3 folder=$work/$1 got=0
    mkdir -p "$folder"
    (cd "$folder" && eval "$prepare")
    (cd "$folder" && exec env -u SDL_AUDIODRIVER ${sound:-} "$binary" >"$work/out" 2>"$work/err") &
    app_pid=$!
    expect "$name: the box" "Tonnelix ne peut pas démarrer : $step" box_start
    ! grep -q "^tonnelix: " "$work/err" || fail "$name: the line came before the box was answered"
    [ -z "$(xdotool search --onlyvisible --name '^Tonnelix$' 2>/dev/null || true)" ] || fail "$name: a main window"
    focus_window Erreur
    keys Return
    wait "$app_pid" || got=$?
    app_pid=
    [ "$got" -eq 1 ] || fail "$name: exit status $got, not 1"
    grep -q "^tonnelix: $step : ." "$work/err" || fail "$name: no line on standard error"
}

# No sound server (PULSE_SERVER names a socket nobody serves) and no ALSA device at all.
sound="PULSE_SERVER=unix:$work/no-server ALSA_CONFIG_PATH=$work/empty-alsa.conf"
start_fails no-output ":" "impossible d'ouvrir la sortie audio"
sound="SDL_AUDIODRIVER=dummy"
start_fails library-is-a-folder "mkdir tonnelix.db" "impossible d'ouvrir la base tonnelix.db"
start_fails library-is-not-a-database "echo 'pas une base' >tonnelix.db" \
    "impossible d'ouvrir la base tonnelix.db"
start_fails library-of-another-program "sqlite3 tonnelix.db 'CREATE TABLE songs (name TEXT)'" \
    "impossible d'ouvrir la base tonnelix.db"
echo "4 passed, 0 failed"
