#!/usr/bin/env bash
# Makes a fresh Wine prefix set up as an estimator's machine is: a sample project space written by
# make-sample-space, and its registry file, with the space's paths turned into drive-letter paths,
# imported into the prefix's HKEY_LOCAL_MACHINE in the 32-bit view, where the estimating
# application's installer leaves its keys.
#   scripts/wine-space-prefix.sh MAKE_SAMPLE_SPACE SPACE PREFIX [MAKE_SAMPLE_SPACE OPTIONS...]
# The prefix's Wine server is left running; `WINEPREFIX=PREFIX wineserver -k` stops it.
set -euo pipefail
maker=$1 space=$2 prefix=$3
shift 3

windows_path() {  # Wine maps the Linux root to drive Z:
  local p
  p=$(readlink -f "$1")
  printf 'Z:%s' "${p//\//\\}"
}

"$maker" "$space" "$@" >/dev/null
space=$(readlink -f "$space")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
reg_file=$(mktemp --suffix=.reg)
trap 'rm -f "$reg_file"' EXIT
# In a .reg file a backslash is written twice.
sed "s|$(printf '%s' "$space" | sed 's/[.[\*^$|]/\\&/g')|$(windows_path "$space" | sed 's/\\/\\\\\\\\/g')|g" \
  "$space/registry.reg" >"$reg_file"
# The server first, so that Wine's services started by wineboot stay up under it.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
"$(dirname "$0")/wine-prefix-fonts.sh" "$WINEPREFIX"
wine reg import "$(windows_path "$reg_file")" /reg:32 >/dev/null 2>&1 || {
  echo "wine-space-prefix: wine reg import failed" >&2
  exit 1
}
