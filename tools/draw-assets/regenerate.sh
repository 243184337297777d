#!/bin/sh
# Redraws every picture in assets/ with tolmek-draw-assets and encode-sheet.py.
#
#   tools/draw-assets/regenerate.sh [BUILD_DIR]     (default: build)
#
# Builds the drawing program in BUILD_DIR first (configuring it if needed).
# Needs the Noto Arabic fonts (fonts-noto-core) and Debian's python3-pil.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}

[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja
cmake --build "$build" --target tolmek-draw-assets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/tolmek-draw-assets" "$top/assets" "$work/TD.png"
mkdir -p "$top/assets/tiles"
/usr/bin/python3 "$here/encode-sheet.py" "$work/TD.png" "$top/assets/tiles/TD.jpg"
echo "assets redrawn in $top/assets"
