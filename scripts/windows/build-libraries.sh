#!/usr/bin/env bash
# Cross-builds every library the Windows build links against, from Debian 12's own source
# packages, into the cache folder where scripts/windows/libraries.sh finds it:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tonnelix/windows/built
# About an hour on 2 cores, most of it Qt. Only needed where there is no packed prefix beside the
# clone (../shared/windows/); CI never runs it whole.
#
#   scripts/windows/build-libraries.sh [STEP...]
#   scripts/windows/build-libraries.sh --over PACKED DIR
#
# --over: DIR becomes a copy of the unpacked prefix PACKED with only SDL2 built again from its
# source package, our patches applied (scripts/windows/libraries.sh does it once over the packed
# prefix: about 3 minutes on 2 busy cores, no Qt).
#
# STEP    default: all of the following, in this order
#           packages   the host tools, through scripts/setup.sh (sudo when not root)
#           sources    a private deb-src APT_CONFIG in $WORK/apt, apt-get source into $WORK/src
#           ogg flac vorbis opus mpg123 sndfile sqlite sdl2 sdl2_mixer ffmpeg gtest qtbase
#           runtime    libstdc++-6, libgcc_s_seh-1 and libwinpthread-1.dll into the prefix
#           tidy       strip; drop docs, man pages, programs, .la; relocatable .pc files
#           done       marks the prefix as whole, for libraries.sh
# Environment: WORK (default: the cache's work/: apt/ src/ build/ logs/), JOBS (default 2),
#              MAXLOAD (optional: make/ninja -l, e.g. 1.5 on a shared machine).
# Our own patches to a source package P are scripts/windows/patches/P-*.patch, applied on top of
# Debian's when P is built.
# The machine's apt sources are not touched: the deb-src lines live in $WORK/apt only.
set -euo pipefail
# Run everything at the lowest CPU priority.
[ "$(nice)" -ge 19 ] || exec nice -n 19 bash "$0" "$@"

REPO=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/tonnelix/windows
P=$CACHE/built
OVER=
if [ "${1:-}" = --over ]; then
  [ $# -eq 3 ] || { echo "usage: build-libraries.sh --over PACKED DIR" >&2; exit 2; }
  OVER=$(realpath "$2"); P=$(realpath -m "$3")
  set -- over_copy sources sdl2 over_tidy
fi
WORK=$(realpath -m "${WORK:-$CACHE/work}")
JOBS=${JOBS:-2}
PAR="-j$JOBS${MAXLOAD:+ -l$MAXLOAD}"
S=$WORK/src B=$WORK/build L=$WORK/logs T=$WORK/mingw64.cmake
H=x86_64-w64-mingw32
ALL="packages sources ogg flac vorbis opus mpg123 sndfile sqlite sdl2 sdl2_mixer ffmpeg gtest qtbase runtime tidy done"
SRC_PKGS="libogg flac libvorbis opus mpg123 libsndfile sqlite3 libsdl2 libsdl2-mixer ffmpeg googletest qt6-base"
# Over a packed prefix, only SDL2's source is fetched.
[ -z "$OVER" ] || SRC_PKGS=libsdl2
mkdir -p "$S" "$B" "$L" "$P"
# pkg-config (host binary) must only see the sysroot's .pc files.
export PKG_CONFIG_LIBDIR=$P/lib/pkgconfig PKG_CONFIG_PATH= PKG_CONFIG=pkg-config

# The project's own toolchain file, pointed at the prefix being filled.
export TONNELIX_WINDOWS_LIBRARIES=$P
cp "$REPO/scripts/windows/toolchain.cmake" "$T"
CM="-G Ninja -DCMAKE_TOOLCHAIN_FILE=$T -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$P -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF"
AC="--host=$H --prefix=$P --enable-shared --disable-static"

srcdir() { # newest unpacked source tree of a Debian source package
  local d; d=$(ls -d "$S/$1"-[0-9]*/ 2>/dev/null | sort -V | tail -1)
  [ -n "$d" ] || { echo "no source tree for $1 in $S (run the sources step)" >&2; return 1; }
  echo "${d%/}"
}
cmake_build() { # name srcdir [cmake args...]: fresh configure, build, install
  local n=$1 s=$2; shift 2
  rm -rf "$B/$n"
  cmake $CM "$@" -S "$s" -B "$B/$n"
  ninja $PAR -C "$B/$n"
  ninja -C "$B/$n" install
}
ac_build() { # name srcdir [configure args...]
  local n=$1 s=$2; shift 2
  rm -rf "$B/$n"; mkdir -p "$B/$n"; cd "$B/$n"
  "$s/configure" $AC "$@"
  make $PAR
  make install
}

patch_source() { # srcdir package: our patches for the package, once
  local f
  for f in "$REPO"/scripts/windows/patches/"$2"-*.patch; do
    [ -e "$f" ] || continue
    if patch -d "$1" -p1 -R -s -f --dry-run < "$f" >/dev/null 2>&1; then continue; fi
    patch -d "$1" -p1 -N < "$f"
  done
}

step_packages() {
  "$REPO/scripts/setup.sh" windows-libraries
}

step_sources() {
  local A=$WORK/apt
  mkdir -p "$A/lists/partial" "$A/cache/archives/partial" "$A/sources.list.d"
  local K="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
  cat > "$A/sources.list" <<EOF
deb-src $K http://deb.debian.org/debian bookworm main
deb-src $K http://deb.debian.org/debian bookworm-updates main
deb-src $K http://deb.debian.org/debian-security bookworm-security main
EOF
  cat > "$A/apt.conf" <<EOF
Dir::Etc::SourceList "$A/sources.list";
Dir::Etc::SourceParts "$A/sources.list.d";
Dir::State::Lists "$A/lists";
Dir::Cache "$A/cache";
EOF
  export APT_CONFIG=$A/apt.conf
  apt-get update
  cd "$S"
  # apt checks every file against the signed Release/Sources indexes.  The archive may not serve an
  # upstream signature listed in a .dsc (here: a 404 for mpg123_1.31.2.orig.tar.bz2.asc), which makes
  # a plain "apt-get source" give up, so: download, check the sha256 sums of the .dsc, then unpack.
  apt-get source --download-only $SRC_PKGS || echo "(some files were not fetched; checking below)"
  local p dsc v sum f
  for p in $SRC_PKGS; do
    dsc=$(ls "${p}"_*.dsc | sort -V | tail -1)
    awk '/^Checksums-Sha256:/ {f=1; next} /^[^ ]/ {f=0} f {print $1, $3}' "$dsc" | while read -r sum f; do
      if [ -e "$f" ]; then echo "$sum  $f" | sha256sum -c --quiet
      elif [[ $f == *.asc ]]; then echo "note: $f not available, unpacking without the upstream signature"
      else echo "missing $f" >&2; exit 1; fi
    done
    v=$(awk '/^Version:/ {print $2}' "$dsc"); v=${v#*:}; v=${v%-*}
    rm -rf "$p-$v"
    dpkg-source --no-check -x "$dsc" "$p-$v"   # applies the Debian patches
  done
}

step_ogg() { # CMake (installs OggConfig.cmake, which FLAC's CMake config needs)
  local s; s=$(srcdir libogg)
  # win32/ogg.def says "LIBRARY ogg": the import library would point at ogg.dll, the DLL is libogg.dll.
  sed -i 's/^LIBRARY ogg$/LIBRARY libogg/' "$s/win32/ogg.def"
  cmake_build ogg "$s" -DINSTALL_DOCS=OFF
}
step_flac() { # no stack protector: it would need libssp-0.dll at run time
  cmake_build flac "$(srcdir flac)" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
}
step_vorbis() {
  local s; s=$(srcdir libvorbis)
  # win32/*.def start with an empty "LIBRARY" line, a syntax error for GNU ld.
  sed -i '/^LIBRARY$/d' "$s"/win32/vorbis*.def
  cmake_build vorbis "$s"
}
step_opus() { # autotools: the 1.3.1 tarball lacks opus_buildtype.cmake, so its CMake build fails.
  # configure adds -D_FORTIFY_SOURCE=2 unless it is already defined; mingw's fortify needs libssp.
  ac_build opus "$(srcdir opus)" --disable-maintainer-mode --disable-doc --disable-extra-programs \
    --disable-stack-protector CPPFLAGS=-D_FORTIFY_SOURCE=0
}
step_mpg123() {
  ac_build mpg123 "$(srcdir mpg123)" --with-cpu=x86-64 --enable-modules=no
}
step_sndfile() { # MPEG (mp3) support would need LAME too; mp3 is decoded by mpg123 / SDL2_mixer instead.
  cmake_build sndfile "$(srcdir libsndfile)" -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DINSTALL_MANPAGES=OFF \
    -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON
}
step_sqlite() { # the amalgamation is generated on the host (needs tclsh), then cross-compiled by hand
  local s v; s=$(srcdir sqlite3); v=$(cat "$s/VERSION")
  rm -rf "$B/sqlite"; mkdir -p "$B/sqlite"; cd "$B/sqlite"
  "$s/configure" --disable-tcl >/dev/null
  make $PAR sqlite3.c shell.c
  local D="-O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS
    -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_MATH_FUNCTIONS
    -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE"
  $H-gcc-posix $D "-DSQLITE_API=__declspec(dllexport)" -shared sqlite3.c -o libsqlite3-0.dll \
    -Wl,--out-implib,libsqlite3.dll.a
  $H-gcc-posix $D shell.c sqlite3.c -o sqlite3.exe
  mkdir -p "$P/bin" "$P/lib/pkgconfig" "$P/include"
  cp libsqlite3-0.dll sqlite3.exe "$P/bin/"; cp libsqlite3.dll.a "$P/lib/"; cp sqlite3.h sqlite3ext.h "$P/include/"
  printf '%s\n' "prefix=$P" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: SQLite' \
    'Description: SQL database engine' "Version: $v" 'Libs: -L${libdir} -lsqlite3' 'Cflags: -I${includedir}' \
    > "$P/lib/pkgconfig/sqlite3.pc"
}
step_sdl2() {
  local s; s=$(srcdir libsdl2)
  patch_source "$s" libsdl2
  cmake_build sdl2 "$s" -DSDL_TEST=OFF -DSDL_STATIC=OFF -DSDL_SHARED=ON
}
step_sdl2_mixer() { # links libFLAC by plain name (-lFLAC), hence the -L
  cmake_build sdl2_mixer "$(srcdir libsdl2-mixer)" -DCMAKE_SHARED_LINKER_FLAGS=-L$P/lib \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3_MPG123=ON -DSDL2MIXER_MP3_DRMP3=OFF -DSDL2MIXER_FLAC_LIBFLAC=ON -DSDL2MIXER_FLAC_DRFLAC=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVE=ON
}
step_ffmpeg() { # only libavutil + libswscale; no nasm, so no x86 SIMD assembly (inline asm stays on)
  rm -rf "$B/ffmpeg"; mkdir -p "$B/ffmpeg"; cd "$B/ffmpeg"
  "$(srcdir ffmpeg)/configure" --prefix="$P" --enable-cross-compile --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=$H- --pkg-config=pkg-config --disable-autodetect --disable-everything --disable-programs \
    --disable-doc --disable-avcodec --disable-avformat --disable-avdevice --disable-avfilter \
    --disable-swresample --disable-postproc --disable-network --enable-shared --disable-static --disable-x86asm
  make $PAR
  make install
}
step_gtest() { # static, as Debian ships it
  cmake_build gtest "$(srcdir googletest)" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
}
step_qtbase() {
  # QT_HOST_PATH=/usr: moc/rcc/uic come from Debian's qt6-base-dev-tools (same 6.4.2); its CMake
  # packages are in the multiarch dir, not /usr/lib/cmake.  Debian's +dfsg tarball drops
  # src/3rdparty/wintab, so tablet support is off.  Only the libraries are built (no tools).
  # OpenGL off via INPUT_opengl=no: FEATURE_opengl=OFF alone leaves "dynamicgl" on, and then
  # the windows platform plugin does not compile (qwindowswindow.cpp: QOpenGLStaticContext).
  # Keep direct2d on: without it QtGui lacks QWindowsDirectWriteFontDatabase and qwindows.dll does not link.
  local s; s=$(srcdir qt6-base)
  rm -rf "$B/qtbase"
  cmake -G Ninja -S "$s" -B "$B/qtbase" -DCMAKE_TOOLCHAIN_FILE="$T" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_network=ON -DFEATURE_testlib=ON -DFEATURE_concurrent=ON \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DFEATURE_tuiotouch=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_md4c=OFF
  ninja $PAR -C "$B/qtbase"
  cmake --install "$B/qtbase"
  # qt.toolchain.cmake (used by qt-cmake) chain-loads the build's toolchain file: point it at the copy in the prefix.
  sed -i 's|^set(__qt_initially_configured_toolchain_file .*)$|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/../../../toolchain.cmake")|' \
    "$P/lib/cmake/Qt6/qt.toolchain.cmake"
}
step_runtime() { # the DLLs of Debian's mingw-w64 gcc (POSIX thread model)
  local f
  for f in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(realpath "$($H-g++-posix -print-file-name=$f)")" "$P/bin/"
  done
}
step_tidy() {
  cd "$P"
  rm -rf share/doc share/man share/ffmpeg doc lib/mpg123 lib/cmake/Qt6BuildInternals/StandaloneTests
  rm -f lib/*.la bin/*.lib lib/*.def bin/mpg123*.exe bin/out123.exe bin/android_emulator_launcher.sh \
        bin/qt-internal-configure-tests bin/qt-cmake-standalone-test bin/qt-testrunner.py
  # the Debian copyright files (licences) of every source package
  local p
  for p in $SRC_PKGS; do
    mkdir -p "share/licenses/$p"; cp "$(srcdir "$p")/debian/copyright" "share/licenses/$p/copyright"
  done
  [ -e lib/libFLAC++.dll.a ] || rm -rf include/FLAC++
  find . -type f \( -name '*.dll' -o -name '*.exe' \) -print0 | xargs -0 -r $H-strip --strip-unneeded
  # relocatable pkg-config files
  local f
  for f in lib/pkgconfig/*.pc; do
    grep -q '^prefix=' "$f" || sed -i "1i prefix=$P" "$f"
    sed -i -e "s|^prefix=$P/*\$|prefix=\${pcfiledir}/../..|" -e "s|$P|\${prefix}|g" "$f"
  done
  cp "$T" toolchain.cmake
}
step_done() {
  touch "$P/.built"
}
step_over_copy() { # a fresh copy of the packed prefix, SDL2 then installed over it
  rm -rf "$P"
  mkdir -p "$(dirname "$P")"
  cp -a "$OVER" "$P"
  rm -f "$P/.unpacked" "$P/.built"
}
step_over_tidy() { # as tidy does, for what SDL2 installed
  cd "$P"
  rm -rf share/doc share/man
  rm -f lib/*.la
  $H-strip --strip-unneeded bin/SDL2.dll
  sed -i -e "s|^prefix=$P/*\$|prefix=\${pcfiledir}/../..|" -e "s|$P|\${prefix}|g" lib/pkgconfig/sdl2.pc
  touch "$P/.built"
}

[ $# -gt 0 ] || set -- $ALL
for st in "$@"; do
  declare -F "step_$st" >/dev/null || { echo "unknown step: $st" >&2; exit 2; }
done
for st in "$@"; do
  t0=$(date +%s); echo "== $st"
  set +e   # errexit must stay in force inside the step, so no "if ( ... )" around it
  ( set -euo pipefail; "step_$st" ) > "$L/$st.log" 2>&1
  rc=$?; set -e
  if [ $rc -eq 0 ]; then
    echo "$st: ok, $(( $(date +%s) - t0 )) s" | tee -a "$L/times.txt"
  else
    echo "$st: FAILED (rc=$rc) after $(( $(date +%s) - t0 )) s, see $L/$st.log" | tee -a "$L/times.txt"
    tail -25 "$L/$st.log"; exit 1
  fi
done
