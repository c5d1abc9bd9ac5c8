#!/usr/bin/env bash
# The Windows build's whole check, on this machine: builds it (scripts/windows/build.sh), makes a
# Wine prefix of its own in a scratch folder, and runs under Wine
#   1. the GoogleTest suite through CTest (offscreen, SDL's dummy driver);
#   2. the real tonnelix.exe under Xvfb playing a WAV, a FLAC and an MP3 to a private
#      PulseAudio, every sample of each in the recording (tests/windows/);
#   3. the real program driven by real X key presses (tests/windows/real_keys_under_wine.sh);
#   4. the installer and the portable zip (scripts/windows/package.sh), installed silently,
#      started, handed a file, uninstalled (tests/windows/install_under_wine.sh).
# Arguments go to CTest (scripts/windows/test.sh -R Store).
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

echo "== the suite under Wine"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"

echo "== real sound under Wine"
host=$dir/host
[ -f "$host/build.ninja" ] ||
    cmake -S "$here/tests/windows" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nice -n 10 cmake --build "$host" -j "$(nproc)" >/dev/null
"$here/scripts/windows/xvfb_run.sh" "$host/real_sound_under_wine" "$dir/tonnelix.exe" \
    "$here/scripts/windows/wine.sh"

echo "== real keys under Wine"
"$here/tests/windows/real_keys_under_wine.sh" "$dir/tonnelix.exe"

echo "== the installer under Wine"
"$here/scripts/windows/package.sh" "$dir"
"$here/tests/windows/install_under_wine.sh" "$dir"
