#!/usr/bin/env bash
# Puts Wine's own TrueType fonts (Debian's fonts-wine: Tahoma, MS Sans Serif, Marlett...) into a
# prefix's Windows font folder, as a Windows machine has them. Debian's Wine does not load them
# from its own data folder, so without this "MS Shell Dlg" falls back to whatever fontconfig
# offers first, a font whose line metrics put a line edit's text outside its box.
#   scripts/wine-prefix-fonts.sh PREFIX        (after wineboot has made the prefix)
set -euo pipefail
prefix=$1
fonts=/usr/share/wine/fonts
[ -f "$fonts/tahoma.ttf" ] || { echo "wine-prefix-fonts: no $fonts/tahoma.ttf (fonts-wine)" >&2; exit 2; }
mkdir -p "$prefix/drive_c/windows/Fonts"
cp "$fonts"/*.ttf "$prefix/drive_c/windows/Fonts/"
