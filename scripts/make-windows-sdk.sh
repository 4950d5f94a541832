#!/usr/bin/env bash
# Makes the Windows SDK that scripts/build-windows.sh builds against, for a machine without one:
# Qt 6 base (Core, Gui, Widgets, Network, Test as DLLs; the windows, offscreen and minimal
# platform plugins; the Vista style) and SQLite 3 (static), built for x86_64-w64-mingw32 with
# Debian's MinGW-w64 g++ (posix threads) from Debian's own source packages. About 45 minutes on
# two cores.
#   scripts/make-windows-sdk.sh WORK_DIR OUT_DIR
# OUT_DIR then holds qt6/, sqlite3/ and the archive qt6*-x86_64-w64-mingw32.tar.xz; point
# TOVANTRA_WINDOWS_SDK at it. Needs deb-src lines for Debian's archive (added when missing).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 WORK_DIR OUT_DIR" >&2; exit 2; }
here=$(dirname "$(readlink -f "$0")")
mkdir -p "$1" "$2"
work=$(readlink -f "$1")
out=$(readlink -f "$2")

source "$here/deps.sh"
ensure_packages "${TOVANTRA_WINDOWS_PACKAGES[@]}" cmake ninja-build tcl libwine-dev dpkg-dev xz-utils

ensure_source_lists() {
  if ! grep -rqs '^deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/tovantra-src.list
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"${f%.sources}-src.sources"
    done
    apt-get update -qq
  fi
}

# Qt's base module. Debian's source leaves out the Wintab headers that the Windows platform
# plugin includes: Wine's copies (libwine-dev) serve, given two macros of Wine's own headers.
# With OpenGL off, Qt 6.4 still enters one dynamic-GL branch of that plugin: it is closed too.
prepare_qt_source() {
  cd "$work"
  ls qt6-base_*.orig.tar.xz >/dev/null 2>&1 || apt-get source --download-only qt6-base
  rm -rf qtbase && mkdir qtbase
  tar -xf qt6-base_*.orig.tar.xz -C qtbase --strip-components=1
  local wintab=qtbase/src/3rdparty/wintab
  mkdir -p "$wintab"
  cp /usr/include/wine/wine/windows/pktdef.h "$wintab/"
  cat >"$wintab/wintab.h" <<'H'
#ifndef API
#define API WINAPI
#endif
#ifndef DECL_WINELIB_TYPE_AW
#ifdef UNICODE
#define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#else
#define DECL_WINELIB_TYPE_AW(type) typedef type##A type;
#endif
#endif
H
  cat /usr/include/wine/wine/windows/wintab.h >>"$wintab/wintab.h"
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    qtbase/src/plugins/platforms/windows/qwindowswindow.cpp
}

build_qt() {
  cd "$work"
  local features=(opengl dbus sql printsupport concurrent xml vulkan openssl icu glib
    system_zlib system_pcre2 system_harfbuzz system_freetype system_libpng system_libjpeg)
  local flags=()
  for f in "${features[@]}"; do flags+=("-DFEATURE_$f=OFF"); done
  cmake -G Ninja -S qtbase -B qt-build -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/qt6" -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF "${flags[@]}"
  cmake --build qt-build --parallel "$(nproc)"
  cmake --install qt-build
}

# SQLite from its Debian source: the amalgamation, compiled once into a static library.
build_sqlite() {
  cd "$work"
  ls sqlite3_*.orig.tar.xz >/dev/null 2>&1 || apt-get source --download-only sqlite3
  rm -rf sqlite && mkdir -p sqlite/bld
  tar -xf sqlite3_*.orig.tar.xz -C sqlite --strip-components=1 --exclude='*www*'
  (cd sqlite/bld && ../configure >/dev/null && make sqlite3.c >/dev/null)
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -c sqlite/bld/sqlite3.c -o sqlite/bld/sqlite3.o
  mkdir -p "$out/sqlite3/lib" "$out/sqlite3/include"
  x86_64-w64-mingw32-ar rcs "$out/sqlite3/lib/libsqlite3.a" sqlite/bld/sqlite3.o
  cp sqlite/bld/sqlite3.h sqlite/bld/sqlite3ext.h "$out/sqlite3/include/"
}

# Only what a CMake build uses travels: qmake's and pkg-config's files name this machine's
# folders. Qt's toolchain file is pointed at the MinGW-w64 toolchain that travels with it.
pack() {
  cp "$here/../cmake/mingw-w64.cmake" "$out/mingw-w64.cmake"
  sed -i '/CROSSCOMPILING_EMULATOR/,/^endif/d' "$out/mingw-w64.cmake"
  rm -f "$out"/qt6/lib/*.prl "$out/qt6/bin/target_qt.conf" "$out"/qt6/mkspecs/modules/qt_ext_*.pri
  rm -rf "$out/qt6/lib/pkgconfig" "$out/qt6/lib/cmake/Qt6BuildInternals" "$out/qt6/doc"
  sed -i 's|^set(__qt_initially_configured_toolchain_file ".*")|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/../../../../mingw-w64.cmake")|' \
    "$out/qt6/lib/cmake/Qt6/qt.toolchain.cmake"
  local version
  version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools | sed 's/+.*//')
  tar -cJf "$out/qt6.${version}-sqlite3-x86_64-w64-mingw32.tar.xz" -C "$out" qt6 sqlite3 mingw-w64.cmake
}

ensure_source_lists
prepare_qt_source
build_qt
build_sqlite
pack
echo "Windows SDK in $out"
