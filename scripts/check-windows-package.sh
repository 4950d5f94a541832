#!/usr/bin/env bash
# Checks the Windows package of scripts/package-windows.sh in a fresh Wine prefix, the way a user
# meets it: a silent installation, an update over it, the programs run from the installed
# folder alone, a silent uninstallation, and the zip unpacked and run the same way.
#   scripts/check-windows-package.sh [BUILD_DIR]        (default build-windows)
# Ends non-zero with the reason on the first failure; the last line is "windows package: ok".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages cmake poppler-utils "${TOVANTRA_WINDOWS_PACKAGES[@]}"

build=${1:-build-windows}
[ -d "$build" ] || { echo "check-windows-package: no build folder $build" >&2; exit 2; }
build=$(readlink -f "$build")
package=$build/package
folder=$package/toVANTRA
setup=$package/toVANTRA-setup.exe
version=$(sed -n 's/^project(toVANTRA VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
zip_file=$package/toVANTRA-$version-windows-x64.zip
file_version=$version
while [ "$(tr -cd . <<<"$file_version" | wc -c)" -lt 3 ]; do file_version+=.0; done

fail() {
  echo "check-windows-package: FAILED: $*" >&2
  exit 1
}
for f in "$folder/tovantra-export.exe" "$setup" "$zip_file"; do
  [ -e "$f" ] || fail "$f missing: run scripts/package-windows.sh $build first"
done

help_fault=$(scripts/check-help-pdfs.sh "$folder") || fail "$help_fault"

work=$(mktemp -d "${TMPDIR:-/tmp}/tovantra-package-check.XXXXXX")
export WINEPREFIX=$work/prefix
mkdir "$WINEPREFIX"
# No prompt for Wine's .NET and HTML engines; no menu entries on the Linux desktop for the
# shortcuts the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEDEBUG=-all
# The installed programs must find everything in their own folder, not through the build's paths.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM

server=
cleanup() {
  if [ -n "$server" ]; then
    wineserver -k 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "Making a fresh Wine prefix in $WINEPREFIX"
# One server for the whole check: without it every program start costs seconds.
wineserver -p &
server=$!
wineboot -i >/dev/null 2>&1
scripts/wine-prefix-fonts.sh "$WINEPREFIX"

drive_c=$WINEPREFIX/drive_c
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/toVANTRA"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\toVANTRA'
shortcuts=("toVANTRA.lnk" "toVANTRA User Guide.lnk" "toVANTRA Export File Reference.lnk"
           "Uninstall toVANTRA.lnk")
mapfile -t package_files < <(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)

# NSIS reads /D= and the uninstaller's _?= from its raw command line, unquoted, up to the end.
# Wine quotes an argument that holds a space, so a folder with spaces goes in as separate words,
# which Wine joins with single spaces.
windows_words() {
  local IFS=' '
  set -f
  read -r -a words <<<"$1"
  set +f
}

# Value of the uninstall key, as reg.exe prints it: "    NAME    REG_SZ    VALUE".
registry_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}

# Runs tovantra-export --version from the given folder, started elsewhere, so that only the
# folder of the executable can supply its DLLs.
check_export_runs() {
  local dir=$1 output
  output=$(cd "$work" && wine "$dir/tovantra-export.exe" --version 2>&1 | tr -d '\r') ||
    fail "tovantra-export.exe in $dir did not run: $output"
  [ "$output" = "tovantra-export $file_version" ] ||
    fail "tovantra-export.exe --version in $dir printed \"$output\", not the version $file_version"
}

# Every file of the package in the folder, byte for byte.
check_installed() {
  local dir=$1 f
  for f in "${package_files[@]}"; do
    [ -f "$dir/$f" ] || fail "$f not installed in $dir"
    cmp -s "$folder/$f" "$dir/$f" || fail "$dir/$f differs from the package's"
  done
  [ -f "$dir/Uninstall.exe" ] || fail "no Uninstall.exe in $dir"
}

# Each DLL that a program, DLL or plugin of the folder imports is in the folder or is one of the
# prefix's Windows DLLs: what the window's program needs can be seen without a display.
check_imports_resolve() {
  local dir=$1 file dll system32=$drive_c/windows/system32
  while read -r file; do
    while read -r dll; do
      [[ ${dll,,} == api-ms-win-* || ${dll,,} == ext-ms-* ]] && continue
      [ -n "$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
      [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
      fail "${file#"$dir"/} imports $dll, which is neither in $dir nor a Windows DLL"
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' |
             tr -d '\r')
  done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \))
}

check_registered() {
  local dir=$1 windows_dir=$2 value
  [ "$(registry_value DisplayName)" = toVANTRA ] ||
    fail "DisplayName not registered under $uninstall_key"
  [ "$(registry_value DisplayVersion)" = "$version" ] ||
    fail "DisplayVersion is \"$(registry_value DisplayVersion)\", not $version"
  [ "$(registry_value Publisher)" = "The toVANTRA developers" ] || fail "Publisher not registered"
  [ "$(registry_value InstallLocation)" = "$windows_dir" ] ||
    fail "InstallLocation is \"$(registry_value InstallLocation)\", not $windows_dir"
  [ "$(registry_value UninstallString)" = "\"$windows_dir\\Uninstall.exe\"" ] ||
    fail "UninstallString is \"$(registry_value UninstallString)\""
  [ "$(registry_value QuietUninstallString)" = "\"$windows_dir\\Uninstall.exe\" /S" ] ||
    fail "QuietUninstallString is \"$(registry_value QuietUninstallString)\""
  value=$(registry_value NoModify)
  [ "$((value))" = 1 ] || fail "NoModify is \"$value\""
  value=$(registry_value NoRepair)
  [ "$((value))" = 1 ] || fail "NoRepair is \"$value\""
  local s
  for s in "${shortcuts[@]}"; do
    [ -f "$start_menu/$s" ] || fail "no Start-menu shortcut \"$s\" in $start_menu"
  done
}

install() {  # install WINDOWS_DIR: silently into that folder (the default one when empty)
  local args=(/S)
  if [ -n "$1" ]; then
    windows_words "/D=$1"
    args+=("${words[@]}")
  fi
  wine "$setup" "${args[@]}" || fail "toVANTRA-setup.exe ${args[*]} ended with $?"
}

# As Windows does with UninstallString: NSIS's uninstaller copies itself to the temporary folder,
# so that it can delete itself, and runs the copy with _?= naming the installed folder. Doing the
# same here lets the check wait for the copy.
uninstall() {
  local windows_dir uninstaller copy
  windows_dir=$(registry_value InstallLocation)
  [ -n "$windows_dir" ] || fail "no InstallLocation to uninstall from"
  uninstaller=$(registry_value UninstallString)
  uninstaller=$(wine winepath -u "${uninstaller//\"/}" | tr -d '\r')
  [ -f "$uninstaller" ] || fail "the registered uninstaller $uninstaller does not exist"
  copy=$work/uninstaller
  rm -rf "$copy" && mkdir "$copy" && cp "$uninstaller" "$copy/Uninstall.exe"
  windows_words "_?=$windows_dir"
  wine "$copy/Uninstall.exe" /S "${words[@]}" || fail "Uninstall.exe /S ended with $?"
  rm -rf "$copy"
}

check_uninstalled() {
  local dir=$1 f s
  for f in "${package_files[@]}" Uninstall.exe platforms styles; do
    [ ! -e "$dir/$f" ] || fail "$dir/$f left behind by the uninstaller"
  done
  for s in "${shortcuts[@]}"; do
    [ ! -e "$start_menu/$s" ] || fail "Start-menu shortcut \"$s\" left behind"
  done
  [ ! -e "$start_menu" ] || fail "Start-menu folder $start_menu left behind"
  if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "$uninstall_key left behind"; fi
}

# 1. The default folder, silently.
echo "Installing silently into the default folder"
installed="$drive_c/Program Files/toVANTRA"
install ""
check_installed "$installed"
check_registered "$installed" 'C:\Program Files\toVANTRA'
check_imports_resolve "$installed"
check_export_runs "$installed"

# 2. Installing again over it keeps a file the user put in the folder, then the uninstaller
# removes what was installed, and only that.
echo "Installing again over it, then uninstalling silently"
echo "the user's own notes" >"$installed/notes.txt"
install ""
check_installed "$installed"
check_export_runs "$installed"
[ -f "$installed/notes.txt" ] || fail "installing over the folder lost the user's notes.txt"
uninstall
check_uninstalled "$installed"
[ -f "$installed/notes.txt" ] || fail "the uninstaller removed the user's notes.txt"
rm "$installed/notes.txt"

# 3. A folder chosen with /D, left empty by the uninstaller and so removed with it.
echo "Installing silently into C:\\Tools\\toVANTRA 2, then uninstalling"
mkdir -p "$drive_c/Tools"
chosen="$drive_c/Tools/toVANTRA 2"
install 'C:\Tools\toVANTRA 2'
check_installed "$chosen"
check_registered "$chosen" 'C:\Tools\toVANTRA 2'
check_export_runs "$chosen"
uninstall
check_uninstalled "$chosen"
[ ! -e "$chosen" ] || fail "the uninstaller left the emptied folder $chosen"
[ -d "$drive_c/Tools" ] || fail "the uninstaller removed the parent folder C:\\Tools"

# 4. The zip: the same folder, running from wherever it is unpacked.
echo "Unpacking the zip"
unpacked=$work/unzipped
mkdir "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip_file") || fail "could not unpack $zip_file"
[ -d "$unpacked/toVANTRA" ] || fail "$zip_file holds no toVANTRA folder"
diff <(printf '%s\n' "${package_files[@]}") \
     <(cd "$unpacked/toVANTRA" && find . -type f -printf '%P\n' | LC_ALL=C sort) >&2 ||
  fail "$zip_file does not hold the files of $folder"
check_export_runs "$unpacked/toVANTRA"

echo "windows package: ok"
