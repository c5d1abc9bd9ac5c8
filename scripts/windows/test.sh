#!/usr/bin/env bash
# The Windows build's whole check, on this machine: builds it (scripts/windows/build.sh), makes a
# Wine prefix of its own in a scratch folder, and runs under Wine
#   1. the GoogleTest suite through CTest (offscreen, SDL's dummy driver);
#   2. the real tonnelix.exe under Xvfb playing a WAV, a FLAC and an MP3 to a private
#      PulseAudio, every sample of each in the recording (tests/windows/);
#   3. the real program driven by real X key presses (tests/windows/real_keys_under_wine.sh);
#   4. the installer and the portable zip (scripts/windows/package.sh), installed silently,
#      started, handed a file, uninstalled (tests/windows/install_under_wine.sh).
# TONNELIX_WINDOWS_CHECKS names the ones to run (default: "suite sound keys install"); arguments
# go to CTest (scripts/windows/test.sh -R Store). JOBS: the suite's cases at once (default 2).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$here/build-windows
"$here/scripts/windows/build.sh" "$dir"
TONNELIX_WINDOWS_LIBRARIES=$("$here/scripts/windows/libraries.sh")
export TONNELIX_WINDOWS_LIBRARIES

scratch=$(mktemp -d /tmp/tonnelix-wine.XXXXXX)
cleanup() {
    WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export WINEPREFIX=$scratch/prefix
"$here/scripts/windows/wine_prefix.sh" "$WINEPREFIX"

checks=" ${TONNELIX_WINDOWS_CHECKS:-suite sound keys install} "

if [[ $checks == *" suite "* ]]; then
    echo "== the suite under Wine"
    # One wineserver for the whole run, and Wine's own services (its desktop, its RPC server)
    # started before the first case by the suite itself: a server of its own per case, and its
    # services, cost seconds each; a service a case starts holds that case's output open, and
    # CTest waits for it until the end.
    wineserver -p
    "$here/scripts/windows/wine.sh" "$dir/tests/tonnelix_tests.exe" --gtest_list_tests \
        >/dev/null 2>&1 </dev/null
    status=0
    TONNELIX_WINE_OUTPUT_TO_FILE=1 nice -n 5 ctest --test-dir "$dir" --output-on-failure -j "${JOBS:-2}" "$@" || status=$?
    # Wine's desktop keeps the display it started with, none here: the checks below start the
    # server again under an X server of their own.
    wineserver -k
    wineserver -w
    [ "$status" -eq 0 ] || exit "$status"
fi

if [[ $checks == *" sound "* ]]; then
    echo "== real sound under Wine"
    host=$dir/host
    [ -f "$host/build.ninja" ] ||
        cmake -S "$here/tests/windows" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    nice -n 10 cmake --build "$host" -j "${JOBS:-$(nproc)}" >/dev/null
    "$here/scripts/windows/xvfb_run.sh" "$host/real_sound_under_wine" "$dir/tonnelix.exe" \
        "$here/scripts/windows/wine.sh"
fi

if [[ $checks == *" keys "* ]]; then
    echo "== real keys under Wine"
    "$here/tests/windows/real_keys_under_wine.sh" "$dir/tonnelix.exe"
fi

if [[ $checks == *" install "* ]]; then
    echo "== the installer under Wine"
    "$here/scripts/windows/package.sh" "$dir"
    "$here/tests/windows/install_under_wine.sh" "$dir"
fi
