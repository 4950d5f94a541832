#!/usr/bin/env bash
# The Debian package as a user gets it: installed with apt-get (its dependencies resolved from
# what it declares), its programs run from /usr/bin on the small sample space, and removed with
# --purge, after which nothing of it is left under /usr.
#   scripts/check-deb-package.sh [BUILD_DIR]     (default build; the package from
#                                                 scripts/package-deb.sh in BUILD_DIR/package-deb)
# Runs as root (apt-get). The programs run with a scratch HOME, so their settings, logs and
# export copies land in a folder of the check's own; the first window's picture is kept as
# BUILD_DIR/package-deb/installed-toVANTRA.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")

fail() {
  echo "deb check: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "apt-get install needs root"
mapfile -t debs < <(ls "$build"/package-deb/tovantra_*.deb 2>/dev/null)
[ "${#debs[@]}" -eq 1 ] ||
  fail "expected one tovantra_*.deb in $build/package-deb, found ${#debs[@]} (run scripts/package-deb.sh)"
deb=${debs[0]}
space_tool=$build/tools/make-sample-space/make-sample-space
[ -x "$space_tool" ] || cmake --build "$build" --target make-sample-space

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"
}
is_installed() {
  dpkg-query -W -f='${Status}\n' tovantra 2>/dev/null | grep -q ' installed$'
}

work=$(mktemp -d /tmp/tovantra-deb-check.XXXXXX)
cleanup() {
  is_installed && apt_get remove --purge tovantra >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
if is_installed; then
  echo "deb check: removing the tovantra installed before"
  apt_get remove --purge tovantra >/dev/null
fi

# The package's paths, for the check after its removal.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep '^/usr/' >"$work/paths"
apt_get install "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install failed: $(cat "$work/apt.log")"
is_installed || fail "apt-get did not install $deb"
echo "deb check: installed $(basename "$deb")"
touch "$work/installed"

# --- What it installed -------------------------------------------------------------------------
for program in toVANTRA tovantra-export pxdump; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done
help_fault=$(scripts/check-help-pdfs.sh /usr/share/tovantra) || fail "$help_fault"
desktop=/usr/share/applications/tovantra.desktop
grep -qx 'Exec=toVANTRA' "$desktop" || fail "$desktop does not start toVANTRA"
icon=$(sed -n 's/^Icon=//p' "$desktop")
compgen -G "/usr/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
  fail "the desktop entry's icon $icon is not installed"

# The manual pages name every option that --help names.
help_options() { "$1" --help | sed -n 's/^  \(--[^ ].*\)$/\1/p' | sed 's/  .*//' | grep -o -- '--[A-Za-z0-9-]*'; }
for program in tovantra-export pxdump; do
  page=/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page $page"
  text=$(zcat "$page" | sed 's/\\-/-/g')
  while read -r option; do
    grep -q -- "$option" <<<"$text" || fail "$page does not name $option"
  done < <(help_options "/usr/bin/$program")
done

# --- Its programs on the sample space, from /usr/bin ---------------------------------------------
"$space_tool" "$work/space" --size small >/dev/null
export HOME=$work/home TOVANTRA_REGISTRY=$work/space/registry.reg LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME QT_QPA_PLATFORM
mkdir -p "$HOME"
config=$HOME/.config/toVANTRA
cd "$work"

completion=/usr/share/bash-completion/completions/tovantra-export
complete_line() {  # the completions bash offers for the words given, the last one being typed
  bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tovantra_export
           printf "%s\n" "${COMPREPLY[@]}"' "$completion" tovantra-export "$@"
}
[ "$(complete_line --list-p | sort | tr '\n' ' ')" = "--list-phases --list-projects " ] ||
  fail "bash completion of --list-p: $(complete_line --list-p)"
[ "$(complete_line --write-back '' | tr '\n' ' ')" = "none milestone reference both " ] ||
  fail "bash completion of --write-back's values: $(complete_line --write-back '')"
[ "$(complete_line --project Off | tr '\n' ' ')" = 'Office\ Block Office\ Block\ 2 ' ] ||
  fail "bash completion of a project title: $(complete_line --project Off)"
[ "$(complete_line --project 'Office\ Block' --phase 'Phase\ 1' | head -n1)" = 'Phase\ 1' ] ||
  fail "bash completion of a phase: $(complete_line --project 'Office\ Block' --phase 'Phase\ 1')"

tovantra-export --list-projects | cut -f1 | grep -qx 'Office Block' ||
  fail "tovantra-export --list-projects does not list Office Block"
phase=$(tovantra-export --list-phases 'Office Block' | head -n1 | cut -f1)
[ -n "$phase" ] || fail "tovantra-export --list-phases lists no phase"
options=(--project 'Office Block' --phase "$phase" --write-back none --contact 1 --labor-level1 off)
tovantra-export "${options[@]}" </dev/null >"$work/export.out" 2>&1 ||
  fail "the export of phase $phase failed: $(cat "$work/export.out")"
# The default import folder and the export copies are in the user's folder, beside the settings.
mapfile -t exported < <(find "$config/VTInbox" -name '*.txt' 2>/dev/null)
[ "${#exported[@]}" -eq 1 ] || fail "expected one export file in $config/VTInbox, found ${#exported[@]}"
[ -n "$(ls "$config/Exports" 2>/dev/null)" ] || fail "no export copy in $config/Exports"
[ -f "$config/tovantra-export.log" ] || fail "no debug log in $config"
# The same bytes as the build's own program writes.
mkdir -p "$work/built" "$work/inbox-built"
cp "$build/src/app/tovantra-export" "$work/built/"
HOME=$work/home-built "$work/built/tovantra-export" "${options[@]}" --inbox "$work/inbox-built" \
  </dev/null >/dev/null 2>&1 || fail "the build's tovantra-export failed on phase $phase"
cmp "${exported[0]}" "$work/inbox-built/$(basename "${exported[0]}")" ||
  fail "the installed program's export differs from the build's"
echo "deb check: tovantra-export listed the projects and exported phase $phase ($(basename "${exported[0]}"))"

# The first window under a virtual display: the login over the main window.
shot=$build/package-deb/installed-toVANTRA.png
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  shot=$1 windows=$2
  toVANTRA &
  pid=$!
  for _ in $(seq 1 150); do
    xwininfo -root -tree 2>/dev/null | grep -q "Login to Quantiv" && break
    kill -0 "$pid" 2>/dev/null || { echo "toVANTRA ended early" >&2; exit 1; }
    sleep 0.2
  done
  sleep 1  # the first paint follows the window
  xwininfo -root -tree >"$windows"
  import -window root "$shot"
  kill "$pid"
  wait "$pid" || true
' check-deb "$shot" "$work/windows.txt" || fail "toVANTRA did not show its first window"
grep -q '"Login to Quantiv"' "$work/windows.txt" || fail "no login window"
grep -q '"to VANTRA"' "$work/windows.txt" || fail "no main window"
spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screenshot $shot is blank"
for kept in toVANTRA.INI DEBUG.LOG; do
  [ -f "$config/$kept" ] || fail "toVANTRA kept no $kept in $config"
done
echo "deb check: toVANTRA showed its login over the main window ($shot)"

# Nothing was written beside the programs or the help documents.
for name in toVANTRA.INI DEBUG.LOG tovantra-export.log ToVT.log VTInbox Exports Priv; do
  [ ! -e "/usr/bin/$name" ] || fail "the program wrote /usr/bin/$name"
done
[ -z "$(find /usr/share/tovantra -newer "$work/installed")" ] ||
  fail "the program wrote into /usr/share/tovantra"

# --- Removed --------------------------------------------------------------------------------------
cd /
apt_get remove --purge tovantra >/dev/null
! is_installed || fail "apt-get did not remove tovantra"
while read -r path; do
  # Folders such as /usr/bin stay for the other packages that use them.
  if [ -e "$path" ] && ! [ -d "$path" ]; then fail "$path is left after the removal"; fi
done <"$work/paths"
left=$(find /usr -iname '*tovantra*' 2>/dev/null || true)
[ -z "$left" ] || fail "left under /usr after the removal: $left"
echo "deb check: removed; nothing of it is left under /usr"
