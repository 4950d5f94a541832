#!/usr/bin/env bash
# Screenshots of toVANTRA on the large sample project under a virtual X display: the staged
# open (status line and progress bar), the phase selector dropped down, the export of the
# largest phase while it runs and when done, and the selector again with the phase struck out.
#
#   tools/screenshots/take-shots.sh [OUTDIR]      (default OUTDIR: build/screenshots)
#
# Needs xvfb-run, xdotool and ImageMagick (import, convert); nothing else in the repository
# uses them and the tests never run this. Uses the already built program in $BUILD_DIR
# (default build): toVANTRA, make-sample-space and pxdump. The program runs from a copy in a
# scratch folder with its own HOME, so its settings file, debug log and import folder land
# there and not beside the build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."

build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-$build/screenshots}")
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "take-shots: $tool is missing" >&2; exit 2; }
done
for exe in src/app/toVANTRA tools/make-sample-space/make-sample-space tools/pxdump/pxdump; do
  [ -x "$build/$exe" ] || { echo "take-shots: $build/$exe is not built" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tovantra-shots.XXXXXX)
mkdir -p "$out" "$work/app" "$work/home" "$work/tmp" "$work/run"
chmod 700 "$work/run"
cp "$build/src/app/toVANTRA" "$build"/src/app/*.pdf "$work/app/"
"$build/tools/make-sample-space/make-sample-space" "$work/space" --size large >/dev/null

# The phase with the most item lines, as the selector writes it: "Name - Desct".
pxdump=$build/tools/pxdump/pxdump
project=$work/space/Projects/OFFICEBLK
phase_id=$("$pxdump" "$project/QNTV_PRD.DB" |
  awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Link_phs") c = i; next }
              { n[$c]++ } END { for (k in n) if (n[k] > best) { best = n[k]; id = k }; print id }')
phase_text=$("$pxdump" "$project/phase.DB" |
  awk -F'\t' -v id="$phase_id" 'NR > 1 && $1 == id { print $2 " - " $3 }')
echo "take-shots: largest phase $phase_text, scratch folder $work"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
export TOVANTRA_REGISTRY=$work/space/registry.reg
unset QT_QPA_PLATFORM WINEPREFIX

xvfb-run -a -s "-screen 0 1280x800x24" \
  bash "$here/drive-shots.sh" "$work" "$out" "$phase_text"
# The program's files (settings, debug log, export) stay for a look when KEEP_WORK is set.
[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
echo "take-shots: screenshots in $out"
