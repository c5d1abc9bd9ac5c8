#!/usr/bin/env bash
# Prints the folder of the Windows libraries the build links against, ready to use:
#   1. the packed prefix beside the clone (../shared/windows/), checked against its sha256 and
#      unpacked once into the cache, then copied with SDL2 built again over it from its Debian
#      source and our patches (scripts/windows/patches/libsdl2-*.patch): once per set of
#      patches, about 3 minutes on 2 busy cores (scripts/windows/build-libraries.sh --over);
#   2. else the prefix that scripts/windows/build-libraries.sh made in the cache (patched too).
# Exits 1, saying how to make one, when there is neither.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tonnelix/windows
packed=$here/../shared/windows/sysroot-x86_64-w64-mingw32.tar.xz
packed_sha256=b9a5d61a645e809e756a93825bc31f6a05f439265caf3a3d6ec1ba90d8b55c11

if [ -f "$packed" ]; then
    dir=$cache/packed-$packed_sha256
    if [ ! -f "$dir/.unpacked" ]; then
        echo "$packed_sha256  $packed" | sha256sum -c --quiet >&2 || {
            echo "libraries.sh: $packed is not the prefix this tree was built against" >&2
            exit 1
        }
        rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
        tar -C "$dir.tmp" -xJf "$packed"
        rm -rf "$dir" && mv "$dir.tmp/sysroot-x86_64-w64-mingw32" "$dir" && rmdir "$dir.tmp"
        touch "$dir/.unpacked"
    fi
    patches=$(cat "$here"/scripts/windows/patches/libsdl2-*.patch | sha256sum | cut -c1-12)
    over=$dir-sdl2-$patches
    if [ ! -f "$over/.built" ]; then
        # One build at a time: the suite's cases under Wine ask for the folder all at once.
        exec 9>"$cache/.over.lock"
        flock 9
        if [ ! -f "$over/.built" ]; then
            echo "libraries.sh: SDL2 built again with our patches over the packed prefix" \
                "(about 3 minutes)" >&2
            rm -rf "$dir"-sdl2-*
            "$here/scripts/windows/build-libraries.sh" --over "$dir" "$over" >&2
        fi
        exec 9>&-
    fi
    echo "$over/"
    exit 0
fi
if [ -f "$cache/built/.built" ]; then
    echo "$cache/built/"
    exit 0
fi
echo "libraries.sh: no Windows libraries: no $packed, and none built;" \
    "scripts/windows/build-libraries.sh makes them (about an hour on 2 cores)" >&2
exit 1
