#!/usr/bin/env bash
# The Windows build hands over the same files as the Linux build: with the sample space's
# registry imported into a fresh Wine prefix's HKEY_LOCAL_MACHINE (as a 32-bit estimating
# application keeps it), tovantra-export.exe lists the same projects and phases and writes, for
# every phase, byte for byte the file that the Linux tovantra-export writes with the same options.
#   scripts/check-windows-export.sh [LINUX_BUILD] [WINDOWS_BUILD]   (default build, build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
linux=$(readlink -f "${1:-build}")
windows=$(readlink -f "${2:-build-windows}")
runner=$(readlink -f scripts/wine-run.sh)
# The program is copied away from its build: the runner is told where the build's Qt is.
export TOVANTRA_WINDOWS_QT=$windows/sdk/qt6

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows export check: $*" >&2
  exit 1
}

windows_path() {  # Wine maps the Linux root to drive Z:
  local p
  p=$(readlink -f "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# Each program runs from a folder of its own, so that no settings file or export log of an
# earlier run takes part.
mkdir -p "$work/linux" "$work/windows" "$work/inbox-linux" "$work/inbox-windows"
cp "$(find "$linux" -name tovantra-export -type f -perm -u+x | head -n1)" "$work/linux/"
cp "$(find "$windows" -name tovantra-export.exe -type f | head -n1)" "$work/windows/"
scripts/wine-space-prefix.sh "$linux/tools/make-sample-space/make-sample-space" "$work/space" \
  "$WINEPREFIX" --size small --seed 1

on_linux() {
  (cd "$work" && env -u WINEPREFIX TOVANTRA_REGISTRY="$work/space/registry.reg" \
    XDG_CONFIG_HOME="$work/config-linux" LC_ALL=C.UTF-8 "$work/linux/tovantra-export" "$@")
}
on_windows() {
  (cd "$work" && env -u TOVANTRA_REGISTRY "$runner" "$work/windows/tovantra-export.exe" "$@" |
    tr -d '\r')
}

projects_linux=$(on_linux --list-projects)
projects_windows=$(on_windows --list-projects) || fail "--list-projects failed under Wine: $projects_windows"
[ -n "$projects_linux" ] || fail "the Linux build lists no project"
# The listing names each project's folder: only those paths differ.
normalise() { sed "s|$(windows_path "$work/space" | sed 's/\\/\\\\/g')|SPACE|g; s|$work/space|SPACE|g" | tr '\\' '/'; }
diff <(normalise <<<"$projects_linux") <(normalise <<<"$projects_windows") ||
  fail "the project lists differ"

exported=0
while IFS=$'\t' read -r title _; do
  while IFS=$'\t' read -r phase _; do
    options=(--project "$title" --phase "$phase" --write-back none --contact 1 --labor-level1 off)
    on_linux "${options[@]}" --inbox "$work/inbox-linux" >/dev/null 2>&1 || true
    on_windows "${options[@]}" --inbox "$(windows_path "$work/inbox-windows")" >/dev/null 2>&1 || true
    exported=$((exported + 1))
  done < <(on_linux --list-phases "$title")
done <<<"$projects_linux"

diff -r "$work/inbox-linux" "$work/inbox-windows" || fail "the exported files differ"
files=$(find "$work/inbox-linux" -type f | wc -l)
[ "$files" -gt 0 ] || fail "no phase was exported"
echo "windows export check: $exported phases, $files files, byte for byte the same: ok"
