#!/usr/bin/env bash
# Packages the Windows cross-build (scripts/build-windows.sh) as an installed program folder, an
# installer and a zip of the same folder:
#   BUILD_DIR/package/toVANTRA/                         the program folder as installed
#   BUILD_DIR/package/toVANTRA-setup.exe                installer (packaging/windows/toVANTRA.nsi)
#   BUILD_DIR/package/toVANTRA-<version>-windows-x64.zip
#   scripts/package-windows.sh [BUILD_DIR]              (default build-windows)
# The folder holds the two programs, the help documents, every DLL they load that Windows does
# not provide (found from the import tables, the DLLs' own included) and the Qt plugins the
# window needs. scripts/check-windows-package.sh installs and uninstalls the result under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${TOVANTRA_WINDOWS_PACKAGES[@]}"

build=${1:-build-windows}
if [ ! -d "$build" ]; then
  echo "package-windows: no build folder $build (run scripts/build-windows.sh)" >&2
  exit 2
fi
build=$(readlink -f "$build")
qt=$build/sdk/qt6
package=$build/package
folder=$package/toVANTRA

fail() {
  echo "package-windows: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(toVANTRA VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
# The version resource and the installer's own version want four numbers.
file_version=$version
while [ "$(tr -cd . <<<"$file_version" | wc -c)" -lt 3 ]; do file_version+=.0; done

# Where the build put a program: the build root with Qt's Windows setup, or a target's own
# RUNTIME_OUTPUT_DIRECTORY. Exactly one copy, so a stale one cannot slip into the package.
find_program() {
  local found
  mapfile -t found < <(find "$build" -path "$package" -prune -o -path "$build/sdk" -prune \
                         -o -type f -name "$1" -print)
  [ "${#found[@]}" -eq 1 ] ||
    fail "expected one $1 in $build, found ${#found[@]}${found:+: ${found[*]}} (is the build done?)"
  printf '%s\n' "${found[0]}"
}

gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
# Where a DLL that the programs import may come from, in this order.
dll_sources=("$qt/bin" "$gcc_runtime" /usr/x86_64-w64-mingw32/lib)

# The DLLs Windows itself provides are not shipped. Wine implements the Windows system DLLs
# under their Windows names, so its list of them is the reference; API sets (api-ms-win-*,
# ext-ms-*) are names the Windows loader maps onto system DLLs and never files of their own.
wine_dlls=
for dir in /usr/lib/*/wine/x86_64-windows /usr/lib/wine/x86_64-windows; do
  [ -d "$dir" ] && { wine_dlls=$dir; break; }
done
[ -n "$wine_dlls" ] || fail "Wine's Windows DLLs not found (package wine64)"
is_system_dll() {
  local name=${1,,}
  [[ $name == api-ms-win-* || $name == ext-ms-* ]] && return 0
  [ -n "$(find "$wine_dlls" -maxdepth 1 -iname "$name" -print -quit)" ]
}

# A file in a folder by its Windows name, which is compared without regard to case.
find_in() {
  find "$1" -maxdepth 1 -type f -iname "$2" -print -quit
}

imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'
}

rm -rf "$package"
mkdir -p "$folder"

cp "$(find_program toVANTRA.exe)" "$(find_program tovantra-export.exe)" "$folder/"
for pdf in vt_UserGuide.pdf vt_txtRef.pdf; do
  [ -f "$build/src/app/$pdf" ] || fail "no help document $build/src/app/$pdf (is the build done?)"
  cp "$build/src/app/$pdf" "$folder/"
done

# The plugins Qt loads from the program folder at run time: the Windows platform and the native
# style. The offscreen and minimal platforms are for tests; the pictures the program shows are
# drawn in code, so no image format plugin is needed; the single-instance channel is a local
# socket, so no TLS backend either.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [ -f "$qt/plugins/$plugin" ] || fail "Qt plugin $plugin missing from $qt/plugins"
  mkdir -p "$folder/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$folder/$plugin"
done

# Every DLL imported by a file of the folder, and by those DLLs in turn, that Windows does not
# provide is copied beside the programs, where Windows looks first.
queue=("$folder"/*.exe "$folder"/platforms/*.dll "$folder"/styles/*.dll)
missing=()
while [ "${#queue[@]}" -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] || continue
    [ -n "$(find_in "$folder" "$dll")" ] && continue
    source_file=
    for dir in "${dll_sources[@]}"; do
      source_file=$(find_in "$dir" "$dll")
      [ -n "$source_file" ] && break
    done
    if [ -n "$source_file" ]; then
      cp "$source_file" "$folder/"
      queue+=("$folder/$(basename "$source_file")")
    elif ! is_system_dll "$dll"; then
      missing+=("$dll (imported by ${file#"$folder"/})")
    fi
  done < <(imports "$file")
done
if [ "${#missing[@]}" -gt 0 ]; then
  printf 'package-windows: a DLL the programs need is neither in %s nor a Windows DLL:\n' \
    "${dll_sources[*]}" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

# The release build and the SDK keep symbol tables and DWARF sections that nothing reads on the
# user's machine; they make up a third of the DLLs.
find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) \
  -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The installer's file lists, generated from the folder so that the uninstaller removes exactly
# what the installer put there and nothing a user keeps in the same folder.
nsis_literal() {  # $ starts a variable in NSIS; a literal one is written $$
  printf '%s' "${1//\$/\$\$}"
}
in_instdir() {  # "$INSTDIR\sub\name" for the folder's relative path sub/name
  local windows=${1//\//\\}
  printf '"$INSTDIR%s"' "${windows:+\\$(nsis_literal "$windows")}"
}
install_list=$package/install-files.nsh
uninstall_list=$package/uninstall-files.nsh
{
  echo "; Generated by scripts/package-windows.sh: the files of the program folder."
  (cd "$folder" && find . -type d -printf '%P\n' | LC_ALL=C sort) | while read -r dir; do
    echo "SetOutPath $(in_instdir "$dir")"
    (cd "$folder${dir:+/$dir}" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort) |
      while read -r name; do
        echo "File \"$(nsis_literal "$folder${dir:+/$dir}/$name")\""
      done
  done
} >"$install_list"
{
  echo "; Generated by scripts/package-windows.sh: the files installed in the program folder."
  (cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort) | while read -r file; do
    echo "Delete $(in_instdir "$file")"
  done
  # Subfolders deepest first; RMDir without /r leaves a folder that still holds something.
  (cd "$folder" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r) |
    while read -r dir; do
      echo "RMDir $(in_instdir "$dir")"
    done
} >"$uninstall_list"

installed_kb=$(du -sk "$folder" | cut -f1)
setup=$package/toVANTRA-setup.exe
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DFILE_VERSION="$file_version" -DINSTALLED_KB="$installed_kb" \
  -DINSTALL_LIST="$install_list" -DUNINSTALL_LIST="$uninstall_list" -DOUTFILE="$setup" \
  packaging/windows/toVANTRA.nsi
[ -f "$setup" ] || fail "makensis wrote no $setup"

zip_file=$package/toVANTRA-$version-windows-x64.zip
(cd "$package" && zip -q -r -X -9 "$zip_file" toVANTRA)

echo "Program folder: $folder"
(cd "$folder" && find . -type f -printf '  %P\t%s\n' | LC_ALL=C sort)
echo "Installer: $setup ($(stat -c %s "$setup") bytes)"
echo "Zip:       $zip_file ($(stat -c %s "$zip_file") bytes)"
