#!/usr/bin/env bash
# toVANTRA.exe of the Windows build under Wine on a virtual X display: its start on the small
# sample space, whose registry is imported into a fresh prefix as the estimating application's
# installer leaves it (the login over the main window), and the same start with a project title
# on the command line (staged and shown without the dialogs). PNG files wine-*.png in OUTDIR.
#
#   tools/screenshots/wine-shots.sh [OUTDIR]      (default OUTDIR: build-windows/screenshots)
#
# Uses the Linux build in $BUILD_DIR (default build) for make-sample-space and the Windows build
# in $WINDOWS_BUILD_DIR (default build-windows). Needs xvfb-run and ImageMagick's import.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
linux=$(readlink -f "${BUILD_DIR:-build}")
windows=$(readlink -f "${WINDOWS_BUILD_DIR:-build-windows}")
out=$(realpath -m "${1:-$windows/screenshots}")
for tool in xvfb-run import wine; do
  command -v "$tool" >/dev/null || { echo "wine-shots: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tovantra-wine-shots.XXXXXX)
mkdir -p "$out" "$work/app"
cp "$windows/toVANTRA.exe" "$windows"/src/app/*.pdf "$work/app/" 2>/dev/null ||
  cp "$windows/toVANTRA.exe" "$work/app/"
export WINEPREFIX=$work/prefix TOVANTRA_WINDOWS_QT=$windows/sdk/qt6
trap 'wineserver -k 2>/dev/null || true; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
scripts/wine-space-prefix.sh "$linux/tools/make-sample-space/make-sample-space" "$work/space" \
  "$WINEPREFIX" --size small --seed 1

# One start of the program, pictured after `wait` seconds and then stopped.
shot() {
  local name=$1 wait=$2
  shift 2
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    QT_QPA_PLATFORM=windows "$0" "$1"/app/toVANTRA.exe "${@:4}" >"$1/$2.log" 2>&1 &
    sleep "$3"
    import -window root "$1/$2.png"
    wineserver -k' "$(readlink -f scripts/wine-run.sh)" "$work" "$name" "$wait" "$@" || true
  cp "$work/$name.png" "$out/wine-$name.png"
}
shot start 25
shot open-project 40 "Office Block"
echo "wine-shots: screenshots in $out"
