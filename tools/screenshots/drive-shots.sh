#!/usr/bin/env bash
# Runs inside xvfb-run for take-shots.sh: starts toVANTRA on the large project, drives it with
# xdotool and saves the screenshots. Arguments: the scratch folder, the output folder and the
# selector text of the phase to export. Positions are relative to the main window (900x600)
# and the export window (800x600), which open at their default sizes on a display without a
# window manager.
set -euo pipefail
work=$1 out=$2 phase_text=$3
app=$work/app
frames=$work/frames
mkdir -p "$frames"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
shot() { import -window root "$1"; }
same_image() { [ "$(convert "$1" -format '%#' info:)" = "$(convert "$2" -format '%#' info:)" ]; }
window_of() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 && return 0
    sleep 0.1
  done
  echo "drive-shots: no window named '$1'" >&2
  return 1
}
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
log_has() { grep -q -- "$1" "$app/DEBUG.LOG" 2>/dev/null; }

# Keeps the frames at the start, a quarter, half and three quarters of a capture.
keep_spread() {
  local prefix=$1 count=$2 i n=0
  for i in 0 $((count / 4)) $((count / 2)) $((3 * count / 4)); do
    n=$((n + 1))
    convert "$frames/$prefix-$(printf %03d "$i").miff" \
      "$out/xvfb-$prefix-$n-at-$(cat "$frames/$prefix-$(printf %03d "$i").t")s.png"
  done
}

start=$(now)
"$app/toVANTRA" "Office Block" >"$work/toVANTRA.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window_of 'VANTRA' >/dev/null

# 1. The staged open: frames until the status line says the project is active.
i=0
until log_has "Status panel: Project Office Block Active"; do
  kill -0 "$pid" 2>/dev/null || { echo "drive-shots: toVANTRA ended during the open" >&2; exit 1; }
  f=$frames/open-$(printf %03d $i)
  import -window root "$f.miff" 2>/dev/null || continue
  since "$start" >"$f.t"
  i=$((i + 1))
  [ $i -lt 2000 ] || { echo "drive-shots: the open did not end" >&2; exit 1; }
done
echo "drive-shots: large project open after $(since "$start") s (from the program's start)"
sleep 1
keep_spread open $i
main=$(window_of 'toVANTRA\(tm\)')
shot "$out/xvfb-open-5-done.png"

# 2. The phase selector dropped down, then the largest phase chosen by typing its text.
click_at "$main" 305 65
sleep 1
shot "$out/xvfb-phases-dropped-down.png"
xdotool type --delay 50 "$phase_text"
xdotool key Return
sleep 1.5
shot "$out/xvfb-largest-phase.png"

# 3. The export of that phase: frames while the text grows, until the file is written and
# the window stands still.
rm -f "$app"/VTInbox/*.txt
export_start=$(now)
click_at "$main" 31 33
window_of '^Exporting' >/dev/null
i=0
while :; do
  f=$frames/export-$(printf %03d $i)
  import -window root "$f.miff" 2>/dev/null || continue
  since "$export_start" >"$f.t"
  if [ $i -gt 0 ] && compgen -G "$app/VTInbox/*.txt" >/dev/null &&
    same_image "$f.miff" "$frames/export-$(printf %03d $((i - 1))).miff"; then
    break
  fi
  i=$((i + 1))
  [ $i -lt 2000 ] || { echo "drive-shots: the export did not end" >&2; exit 1; }
  sleep 0.2
done
echo "drive-shots: export done after about $(cat "$f.t") s"
keep_spread export $i
convert "$f.miff" "$out/xvfb-export-5-done.png"

# 4. Ok, then the selector again with the exported phase struck out.
click_at "$(window_of '^Exporting')" 649 570
sleep 1.5
shot "$out/xvfb-after-export.png"
click_at "$main" 305 65
sleep 1
shot "$out/xvfb-phases-struck-out.png"
# The exported phase again with the highlight on its neighbour, as it is drawn unselected.
xdotool key Up
sleep 0.5
shot "$out/xvfb-phases-struck-out-unselected.png"
xdotool key Escape

# File > Exit, so the program clears its staging folder as a user's exit would.
click_at "$main" 20 8
sleep 0.5
xdotool key x
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
