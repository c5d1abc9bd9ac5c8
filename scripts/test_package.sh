#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it: built, linted, installed with apt-get,
# started through its own launcher under Xvfb, closed as a window manager closes it, and removed
# with nothing of it left. It installs into the machine, so it stays out of ./test.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" test
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

source "$here/scripts/xvfb.sh"
make_scratch
# Whatever fails once the package is in, it leaves with the script.
on_scratch_exit() {
    if dpkg-query -W -f='${Status}' tonnelix 2>/dev/null | grep -q 'install ok installed'; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 \
            remove --purge -y -qq tonnelix >/dev/null
    fi
}

# Packaged from the suite's own Release build: the program is built once.
deb=$("$here/scripts/package.sh" "$here/build" | tail -1)
[ -f "$deb" ] || fail "no package was built"
case $(basename "$deb") in tonnelix_*_amd64.deb) ;; *) fail "unexpected name $deb" ;; esac

lintian "$deb" >"$work/lintian" 2>&1 || true
if grep '^E:' "$work/lintian"; then fail "lintian reports errors"; fi
cat "$work/lintian"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$deb" \
    >/dev/null
dpkg -L tonnelix >"$work/files"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/tonnelix.desktop)
menu_line=${exec_line/ %U/}  # from the menu no file is given: its field code stands for nothing
class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/tonnelix.desktop)

wm_delete=$here/build/tests/wm_delete
if [ ! -x "$wm_delete" ]; then
    cc -o "$work/wm_delete" "$here/tests/tools/wm_delete.c" -lX11
    wm_delete=$work/wm_delete
fi
start_xvfb
export SDL_AUDIODRIVER=dummy HOME=$work/home XDG_DATA_HOME=$work/home/data
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME"
data=$XDG_DATA_HOME/tonnelix

# Runs the launcher as the application menu does, from an unrelated folder, and closes it.
run_from_menu() {
    (cd / && exec $menu_line >"$work/out" 2>"$work/err") &
    app_pid=$!
    window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
    sleep 0.5
    xprop -id "$window" WM_CLASS | grep -q "\"$class\"" ||
        fail "WM_CLASS $(xprop -id "$window" WM_CLASS) does not match StartupWMClass=$class"
    "$wm_delete" "$window"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status after the close request"
}

run_from_menu
[ -s "$data/tonnelix.db" ] || fail "no library in $data"
[ ! -e /tonnelix.db ] || fail "a library was left in the launcher's folder"
! grep -q "^Erreur lors du chargement de l'image" "$work/out" || fail "the logo did not show"
[ "$(readlink "$data/image/TONNELIX.png")" = /usr/share/tonnelix/image/TONNELIX.png ] ||
    fail "the installed logo is not linked in the data folder"

# A logo of the user's own is theirs: never replaced.
rm "$data/image/TONNELIX.png"
cp "$here/tests/fixtures/../../image/TONNELIX.png" "$data/image/TONNELIX.png"
printf 'x' >>"$data/image/TONNELIX.png"
before=$(sha256sum <"$data/image/TONNELIX.png")
run_from_menu
[ ! -L "$data/image/TONNELIX.png" ] && [ "$(sha256sum <"$data/image/TONNELIX.png")" = "$before" ] ||
    fail "the user's own logo was touched"

# "Open with Tonnelix" twice, as a file manager does it: the second start hands its file to the
# first and leaves; one window, one process, playing the second file.
start_session_bus
write_silences "$work" 30 Alpha Bravo
(cd / && exec ${exec_line/\%U/file://$work/Alpha.wav} >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
expect "the first file plays" Playing status
expect "the first file is the one" Alpha playerctl -p tonnelix metadata xesam:title
(cd / && exec timeout 10 ${exec_line/\%U/file://$work/Bravo.wav} >"$work/out2" 2>&1) ||
    fail "the second start exited $?: $(cat "$work/out2")"
expect "the second file plays in the first" Bravo playerctl -p tonnelix metadata xesam:title
[ "$(xdotool search --onlyvisible --name '^Tonnelix$' | wc -l)" -eq 1 ] || fail "more than one window"
# Only the processes of this test count: another Tonnelix may run on the machine meanwhile.
ours=$(processes_with_home tonnelix "$HOME")
[ "$(echo "$ours" | grep -c .)" -eq 1 ] || fail "not one process of ours: $(echo $ours)"
"$wm_delete" "$window"
wait "$app_pid" || fail "exit status $? after the close request"
app_pid=

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 remove --purge -y -qq \
    tonnelix >/dev/null
while read -r path; do
    [ -d "$path" ] && continue  # folders such as /usr/bin are shared
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removal"
done <"$work/files"
echo "1 passed, 0 failed"
