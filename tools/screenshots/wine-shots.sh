#!/usr/bin/env bash
# toVANTRA.exe of the Windows build under Wine on a virtual X display: its start on the small
# sample space, whose registry is imported into a fresh prefix as the estimating application's
# installer leaves it (the login over the main window), and the same start with a project title
# on the command line (staged and shown without the dialogs). PNG files wine-*.png in OUTDIR; the
# login dialog alone as wine-login.png, whose name box must show the name (else it exits 1).
#
#   tools/screenshots/wine-shots.sh [OUTDIR]      (default OUTDIR: build-windows/screenshots)
#
# Uses the Linux build in $BUILD_DIR (default build) for make-sample-space and the Windows build
# in $WINDOWS_BUILD_DIR (default build-windows). Needs xvfb-run, xwininfo, ImageMagick and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
linux=$(readlink -f "${BUILD_DIR:-build}")
windows=$(readlink -f "${WINDOWS_BUILD_DIR:-build-windows}")
out=$(realpath -m "${1:-$windows/screenshots}")
for tool in xvfb-run xwininfo import convert python3 wine; do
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
# The prefix was made without a display, and its server's desktop stays without one: a window
# made under it is never shown. Each picture's start brings up a server of its own.
wineserver -k
wineserver -w

# One start of the program, pictured once a window whose title holds `title` is shown (at most
# `wait` seconds; a start under Wine on a busy machine takes its time), a moment later for the
# paint, and then stopped; the windows' places are kept beside the picture (NAME.windows).
shot() {
  local name=$1 title=$2 wait=$3
  shift 3
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    QT_QPA_PLATFORM=windows "$0" "$1"/app/toVANTRA.exe "${@:5}" >"$1/$2.log" 2>&1 &
    for _ in $(seq 1 "$4"); do
      xwininfo -root -tree 2>/dev/null | grep -qF "\"$3" && break
      sleep 1
    done
    sleep 3
    xwininfo -root -tree >"$1/$2.windows"
    import -window root "$1/$2.png"
    wineserver -k' "$(readlink -f scripts/wine-run.sh)" "$work" "$name" "$title" "$wait" "$@" ||
    true
  cp "$work/$name.png" "$out/wine-$name.png"
}

# The login's name box shows the last user's name: without Wine's own fonts the dialogs' font
# falls back to one whose line metrics put a line edit's text outside its box. The dialog is
# cut out of the picture by its place on the screen and the box found in it.
check_name_box() {
  local size x y width height
  # xwininfo's line: 0x... "Login to Quantiv": ("..." "...")  WxH+X+Y  +ABSX+ABSY
  read -r size x y < <(grep '"Login to Quantiv"' "$work/start.windows" | awk '{
      for (i = 1; i < NF; i++) if ($i ~ /^[0-9]+x[0-9]+[-+]/) {
        split($i, s, /[-+]/); split(s[1], wh, "x"); split($(i + 1), p, "+")
        if (wh[1] > 100 && wh[2] > 60) { print s[1], p[2], p[3]; exit }
      } }')
  [ -n "${size:-}" ] || { echo "wine-shots: no login window in the picture" >&2; return 1; }
  convert "$work/start.png" -crop "${size}+${x}+${y}" +repage "$out/wine-login.png"
  read -r width height < <(identify -format '%w %h\n' "$out/wine-login.png")
  convert "$out/wine-login.png" -depth 8 rgb:- | python3 "$here/name-box-check.py" "$width" "$height"
}
shot start "Login to Quantiv" 120
check_name_box || { echo "wine-shots: the login's name box does not show the name" >&2; exit 1; }
shot open-project "toVANTRA(tm) - " 180 "Office Block"
echo "wine-shots: screenshots in $out"
