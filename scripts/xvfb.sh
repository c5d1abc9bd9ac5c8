# Sourced by the scripts that drive the real program: an X server of their own, a session bus of
# their own, a way to wait for a window, and a scratch folder that takes them all down at exit.

# Makes the caller's scratch folder "$work", removed at exit along with the program ("$app_pid"),
# the X server and the bus the caller started; a test writes the program's standard error to
# "$work/err".
make_scratch() {
    work=$(mktemp -d)
    trap 'kill "${app_pid:-}" "${xvfb_pid:-}" "${bus_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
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

# Starts Xvfb on a free display number and exports DISPLAY for the program.
start_xvfb() {
    local number
    for number in $(shuf -i 100-999 -n 20); do
        [ -e "/tmp/.X$number-lock" ] && continue
        # -noreset: an X server resets when its last client leaves, and a program connecting
        # during that reset (just after the readiness check below disconnects) is refused.
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=:$number
        for _ in $(seq 100); do
            xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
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

# Starts a private session bus, as a desktop has one, and exports its address for the program.
start_session_bus() {
    read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 \
        --print-pid=1 | paste -s -d ' ')
    export DBUS_SESSION_BUS_ADDRESS
}
