#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose: "run" (build the program
# and start it), "test" (the suite, the benchmarks, the package's test), "fuzz" (the suite's, and
# clang for the fuzz targets), "windows" (the cross-build for Windows, SDL2 built again over the
# packed libraries, its tests under Wine and its installer), or "windows-libraries" (what a whole
# scripts/windows/build-libraries.sh needs besides).
# Quick when everything is already there: dpkg is asked first, apt only when needed. Another apt
# or dpkg at work (an unattended upgrade, a second script) is waited for, never failed on.
set -euo pipefail

purpose=${1:-run}

run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    libsqlite3-dev
    libsdl2-dev libsdl2-mixer-dev
    libmpg123-dev libsndfile1-dev
    libswscale-dev libxcb1-dev
    fonts-liberation qt6-translations-l10n
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev
    procps sox lame flac
    time bc sqlite3 xvfb xauth x11-utils x11-apps xdotool imagemagick libx11-dev
    dbus-daemon dbus-bin playerctl libglib2.0-bin python3-pyatspi at-spi2-core
    desktop-file-utils appstream lintian
    pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber libspa-0.2-modules
    strace lame
)
windows_packages=(
    cmake ninja-build pkg-config qt6-base-dev-tools
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 nsis zip unzip xz-utils fonts-liberation
    xvfb xauth x11-utils xdotool imagemagick sqlite3 pulseaudio pulseaudio-utils
    build-essential libx11-dev libgtest-dev qt6-base-dev libmpg123-dev libsndfile1-dev python3
    dpkg-dev patch debian-archive-keyring qt6-translations-l10n
)

case $purpose in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    fuzz) packages=("${run_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev) ;;
    windows) packages=("${windows_packages[@]}") ;;
    windows-libraries)
        packages=("${windows_packages[@]}" build-essential make dpkg-dev ca-certificates tcl perl
            python3 qt6-base-dev debian-archive-keyring)
        ;;
    *)
        echo "setup.sh: unknown purpose $purpose (run, test, fuzz, windows or windows-libraries)" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
# apt-get waits this long for dpkg's lock; the package lists' lock it does not wait for, so the
# update is tried again while another apt holds it.
wait_lock=(-o DPkg::Lock::Timeout=900)
for try in $(seq 90); do
    "${sudo[@]}" apt-get "${wait_lock[@]}" update -qq && break
    [ "$try" -lt 90 ] || exit 1
    echo "setup.sh: apt-get update failed, perhaps another apt holds its lock; trying again" >&2
    sleep 10
done
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
