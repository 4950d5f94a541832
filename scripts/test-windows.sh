#!/usr/bin/env bash
# Cross-builds the Windows programs and tests (scripts/build-windows.sh) and runs every test under
# Wine, in a fresh prefix, with Qt's display-free platform.
#   scripts/test-windows.sh [BUILD_DIR] [CTEST ARGS...]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
[ $# -gt 0 ] && shift
scripts/build-windows.sh "$build"

WINEPREFIX=$(readlink -f "$build")/wineprefix
export WINEPREFIX
rm -rf "$WINEPREFIX"
# No prompt for Wine's .NET and HTML engines; nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
echo "Making a fresh Wine prefix in $WINEPREFIX"
# One server for the whole run: without it every program start costs seconds. The prefix is
# made under it, so that Wine's own services (services.exe and the rest) are up before the first
# test: started by a test program, they would inherit its output pipe and CTest would wait on
# it until its timeout.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1
scripts/wine-prefix-fonts.sh "$WINEPREFIX"
export QT_QPA_PLATFORM=offscreen
# A program under Wine now and then hangs at start on a loaded machine: a test that takes five
# minutes is stopped, and a failed test is run once more before it counts.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 \
  --repeat until-pass:2 "$@"
