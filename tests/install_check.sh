#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: every file a desktop expects is there, and the free
# desktop's own validators find nothing to say about the launcher and the AppStream data.
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tonnelix bin/tonnelix-launcher share/applications/tonnelix.desktop \
    share/icons/hicolor/scalable/apps/tonnelix.svg share/icons/hicolor/48x48/apps/tonnelix.png \
    share/icons/hicolor/128x128/apps/tonnelix.png share/icons/hicolor/256x256/apps/tonnelix.png \
    share/metainfo/tonnelix.metainfo.xml share/tonnelix/image/TONNELIX.png \
    share/doc/tonnelix/copyright share/doc/tonnelix/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done
[ -x "$prefix/bin/tonnelix-launcher" ] || fail "the launcher is not executable"
for size in 48 128 256; do
    [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/tonnelix.png")" = "${size}x$size" ] ||
        fail "the ${size}px icon has another size"
done

said=$(desktop-file-validate "$prefix/share/applications/tonnelix.desktop" 2>&1) ||
    fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
said=$(appstreamcli validate --no-net "$prefix/share/metainfo/tonnelix.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $said"
if grep -E '^(E|W):' <<<"$said"; then fail "appstreamcli: $said"; fi
grep -q "release version=\"$version\"" "$prefix/share/metainfo/tonnelix.metainfo.xml" ||
    fail "no release entry for the project's version"

# The launcher, with a stand-in for the program that says where it ran and with what: it passes
# files and options on (relative paths made absolute), and two first starts at once both start.
mv "$prefix/bin/tonnelix" "$prefix/bin/tonnelix.real"
cat >"$prefix/bin/tonnelix" <<'EOF'
#!/bin/sh
printf '%s\n' "$PWD" "$@"
EOF
chmod +x "$prefix/bin/tonnelix"
home=$prefix/home
mkdir -p "$home/music"
said=$(cd "$home/music" && HOME=$home XDG_DATA_HOME=$home/data \
    "$prefix/bin/tonnelix-launcher" "Été 1.mp3" /m/b.wav file:///m/c.flac --help)
want=$(printf '%s\n' "$home/data/tonnelix" "$home/music/Été 1.mp3" /m/b.wav file:///m/c.flac --help)
[ "$said" = "$want" ] || fail "the launcher passed on: $said"
for pair in $(seq 30); do
    data=$prefix/pair$pair
    HOME=$home XDG_DATA_HOME=$data "$prefix/bin/tonnelix-launcher" >/dev/null &
    first=$!
    HOME=$home XDG_DATA_HOME=$data "$prefix/bin/tonnelix-launcher" >/dev/null ||
        fail "the second of two first starts failed (pair $pair)"
    wait "$first" || fail "the first of two first starts failed (pair $pair)"
    [ -L "$data/tonnelix/image/TONNELIX.png" ] || fail "no logo link after two first starts"
done
echo "1 passed, 0 failed"
