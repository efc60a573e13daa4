#!/usr/bin/env bash
# Builds the game for a web browser into a folder (build/web unless one is
# given): index.html, zungeo.js, zungeo.wasm and zungeo.data, every data file
# of the game packed in. The asset compiler is built natively in DIR/host.
#   tools/web-build.sh [DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/build/web}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

"$top/tools/install-deps.sh"
command -v emcmake >/dev/null || "$top/tools/install-deps.sh" emscripten
# Debian's emscripten needs Debian's node modules, whichever node is on PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

echo "Building the asset compiler into $out/host"
cmake -S "$top" -B "$out/host" -G Ninja -DZUN_TESTS=OFF -DZUN_BENCH=OFF >/dev/null
cmake --build "$out/host" --target zun_assetc

echo "Building the game for the web into $out/tree"
emcmake cmake -S "$top" -B "$out/tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZUN_TESTS=OFF -DZUN_BENCH=OFF -DZUN_HOST_ASSETC="$out/host/zun_assetc" >/dev/null
cmake --build "$out/tree" --target zungeo

cp "$out/tree/game/zungeo.js" "$out/tree/game/zungeo.wasm" "$out/tree/game/zungeo.data" \
  "$top/web/index.html" "$top/web/page.js" "$top/web/page.css" "$out/"
echo "The game for the web is in $out (tools/web-serve.sh serves it)"
