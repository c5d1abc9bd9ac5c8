# Sourced by the scripts that drive the real program: an X server of their own, a session bus of
# their own, a way to wait for a window, and a scratch folder that takes them all down at exit.

# Window titles and typed names are French: the X tools must read them as UTF-8 whatever the
# machine's locale (a fresh root has none set).
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# Makes the caller's scratch folder "$work", removed at exit along with the program ("$app_pid"),
# the X server and the bus the caller started; a test writes the program's standard error to
# "$work/err". A caller's own function on_scratch_exit, when it defines one, runs first.
make_scratch() {
    work=$(mktemp -d)
    trap 'if declare -F on_scratch_exit >/dev/null; then on_scratch_exit || true; fi
          kill "${app_pid:-}" "${a11y_pid:-}" "${xvfb_pid:-}" "${bus_pid:-}" 2>/dev/null || true
          rm -rf "$work"' EXIT
}

# Prints the ids of the running processes named NAME that were started with HOME=HOME: the
# caller's own, whatever else runs on the machine at the same time.
processes_with_home() {
    local name=$1 home=$2 pid
    for pid in $(pgrep -x "$name" || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "HOME=$home" && echo "$pid"
    done
    return 0
}

# Says what failed, with the start of the program's standard error, and exits 1.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/err" ]; then
        echo "--- its standard error:" >&2
        head -50 "$work/err" >&2
    fi
    exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY for the program. The server picks the
# number itself (-displayfd) and writes it once it listens, so two scripts started together never
# share one server, and the number is known only when it is ready. TONNELIX_XVFB_SCREEN sets the
# screen (default 1280x1024x24), e.g. 1366x768x24 for a small laptop's.
start_xvfb() {
    local fifo number=
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
    mkfifo "$fifo"
    # -noreset: an X server resets when its last client leaves, and a program connecting
    # during that reset (just after the readiness check below disconnects) is refused.
    Xvfb -displayfd 3 -screen 0 "${TONNELIX_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=:$number
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "could not start Xvfb" >&2
    return 1
}

# Prints the id of the newest visible window titled exactly TITLE, waiting up to 10 s for it.
wait_window() {
    local found=
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    echo "no window titled $1 appeared" >&2
    return 1
}

# Writes FOLDER/NAME.wav for each NAME: SECONDS of silence, 16-bit stereo at 44,100 Hz.
write_silences() {
    /usr/bin/python3 - "$@" <<'EOF'
import sys, wave
folder, seconds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for name in names:
    with wave.open(f"{folder}/{name}.wav", "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(bytes(4 * 44100 * seconds))
EOF
}

# Starts the accessibility bus on the session bus, as a desktop session does; Qt speaks to it
# without being asked once QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set. Killed at exit.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    a11y_pid=$!
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# A desktop session without its accessibility bus, for measures that must not pay for one: a
# scratch folder, an X server, a session bus, SDL's dummy audio driver and the X platform of Qt.
start_plain_desktop() {
    make_scratch
    start_xvfb
    start_session_bus
    export SDL_AUDIODRIVER=dummy
    unset QT_QPA_PLATFORM
}

# What a desktop session gives the real program: start_plain_desktop's, and an accessibility bus.
start_desktop() {
    start_plain_desktop
    start_accessibility_bus
}

# What the accessibility tree says (tests/tools/a11y.py SCRIPT ARGS…), or nothing.
read_a11y() { timeout 20 /usr/bin/python3 "$@" 2>/dev/null || true; }

# The player's MPRIS status, or nothing while it has none.
status() { playerctl -p tonnelix status 2>/dev/null || true; }

# expect WHAT WANT COMMAND…: waits up to 5 s for the command to print WANT; fails with what it
# last printed.
expect() {
    local what=$1 want=$2 got=
    shift 2
    for _ in $(seq 50); do
        got=$("$@")
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "$what: wanted '$want', got '$got'"
}

# Real key presses, as the keyboard sends them, to whichever window has the X focus.
keys() { xdotool key --delay 80 "$@"; }

# Gives the X focus to the newest window with this title, as a window manager would on mapping.
focus_window() {
    local id
    id=$(wait_window "$1") || fail "no window titled $1"
    xdotool windowfocus --sync "$id"
}

# Starts a private session bus, as a desktop has one, and exports its address for the program.
start_session_bus() {
    read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 \
        --print-pid=1 | paste -s -d ' ')
    export DBUS_SESSION_BUS_ADDRESS
}
