#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, finding Qt's and MinGW's DLLs and Qt's
# plugins where the build left them, the way an installed program finds them beside itself.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# TOVANTRA_WINDOWS_QT: the SDK's qt6 folder (default: build-windows/sdk/qt6 beside the program's
# build). WINEPREFIX: the prefix to run in (default: Wine's own). Display-free unless
# QT_QPA_PLATFORM says otherwise.
set -euo pipefail

windows_path() {  # Wine maps the Linux root to drive Z:
  local p
  p=$(readlink -f "$1")
  printf 'Z:%s' "${p//\//\\}"
}

program=$1
shift
qt=${TOVANTRA_WINDOWS_QT:-}
if [ -z "$qt" ]; then
  dir=$(dirname "$(readlink -f "$program")")
  while [ "$dir" != / ] && [ ! -d "$dir/sdk/qt6" ]; do dir=$(dirname "$dir"); done
  qt=$dir/sdk/qt6
fi
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
paths=("$qt/bin" "$gcc_runtime" /usr/x86_64-w64-mingw32/lib)
winepath=
for p in "${paths[@]}"; do winepath+="$(windows_path "$p");"; done

export WINEPATH="$winepath${WINEPATH:-}"
export QT_PLUGIN_PATH
QT_PLUGIN_PATH=$(windows_path "$qt/plugins")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$program" "$@"
