#!/usr/bin/env bash
# Builds the game for a web browser into a folder (build/web unless one is
# given). DIR/site is the folder to host, holding only what is served: the
# page, the game (zungeo.js, zungeo.wasm and zungeo.data, every data file of
# the game packed in, named by their set's version), the service worker, the
# manifest and the icons. The asset compiler is built natively in DIR/host
# (unless ZUN_HOST_ASSETC names one already built),
# the game with emscripten in DIR/tree. DIR/zun-geography-scorm.zip is the
# same page as a SCORM 1.2 package, for a school's learning platform.
#   tools/web-build.sh [DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/build/web}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# An emscripten already on PATH (emsdk's) does; otherwise Debian's.
if command -v emcmake >/dev/null; then "$top/tools/install-deps.sh" play; else "$top/tools/install-deps.sh" web; fi
# Debian's emscripten needs Debian's node modules, whichever node is on PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# ZUN_HOST_ASSETC names a native asset compiler built from these sources
# (tools/web-test.sh gives its native tree's), which spares building one.
assetc="${ZUN_HOST_ASSETC:-}"
if [ -z "$assetc" ]; then
  echo "Building the asset compiler into $out/host"
  cmake -S "$top" -B "$out/host" -G Ninja -DZUN_TESTS=OFF -DZUN_BENCH=OFF >/dev/null
  cmake --build "$out/host" --target zun_assetc
  assetc="$out/host/zun_assetc"
elif [ ! -x "$assetc" ]; then
  echo "ZUN_HOST_ASSETC names no program: $assetc" >&2
  exit 2
fi

echo "Building the game for the web into $out/tree"
emcmake cmake -S "$top" -B "$out/tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZUN_TESTS=OFF -DZUN_BENCH=OFF -DZUN_HOST_ASSETC="$assetc" \
  -DZUN_WEB_SITE_DIR="$out/site" >/dev/null
cmake --build "$out/tree" --target zun_site

# An older build left the page beside the build trees.
rm -f "$out"/{index.html,page.js,page.css,zungeo.js,zungeo.wasm,zungeo.data}
python3 "$top/tools/scorm-package.py" "$out/site" "$out/zun-geography-scorm.zip"
echo "The web page is in $out/site, ready to host (tools/web-serve.sh serves it)"
echo "The package for learning platforms is $out/zun-geography-scorm.zip"
