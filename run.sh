#!/usr/bin/env bash
# Installs what is missing, builds toVANTRA and starts it on a sample project space.
# The space (SAMPLE_SPACE, default build/sample-space) is generated on the first run; its
# registry.reg stands in for the estimating application's registry unless TOVANTRA_REGISTRY
# names another. Without a display the program runs under a virtual one: the script saves a
# screenshot of the first window (SCREENSHOT, default build/toVANTRA-screenshot.png: the login
# over the main window) and then ends the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${TOVANTRA_PACKAGES[@]}"

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target toVANTRA make-sample-space
exe="$PWD/$build_dir/src/app/toVANTRA"

space=${SAMPLE_SPACE:-$PWD/$build_dir/sample-space}
if [ ! -f "$space/registry.reg" ]; then
  "$PWD/$build_dir/tools/make-sample-space/make-sample-space" "$space" --size small
fi
export TOVANTRA_REGISTRY=${TOVANTRA_REGISTRY:-$space/registry.reg}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot=${SCREENSHOT:-$PWD/$build_dir/toVANTRA-screenshot.png}
unset QT_QPA_PLATFORM
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  exe=$1; shot=$2; shift 2
  "$exe" "$@" &
  pid=$!
  for _ in $(seq 1 150); do
    xwininfo -root -tree 2>/dev/null | grep -q -e "toVANTRA(tm)" -e "Login to Quantiv" && break
    kill -0 "$pid" 2>/dev/null || { echo "toVANTRA ended early" >&2; exit 1; }
    sleep 0.2
  done
  sleep 1  # the first paint follows the window
  import -window root "$shot"
  kill "$pid"
  wait "$pid" || true
' run-toVANTRA "$exe" "$shot" "$@"
echo "Screenshot: $shot"
