#!/usr/bin/env bash
# Prints the folder of the Windows libraries the build links against, ready to use:
#   1. the packed prefix beside the clone (../shared/windows/), checked against its sha256 and
#      unpacked once into the cache;
#   2. else the prefix that scripts/windows/build-libraries.sh made in the cache.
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
    echo "$dir/"
    exit 0
fi
if [ -f "$cache/built/.built" ]; then
    echo "$cache/built/"
    exit 0
fi
echo "libraries.sh: no Windows libraries: no $packed, and none built;" \
    "scripts/windows/build-libraries.sh makes them (about an hour on 2 cores)" >&2
exit 1
