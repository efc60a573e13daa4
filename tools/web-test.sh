#!/usr/bin/env bash
# Builds the game for the web and plays it in headless Chromium: a whole cycle
# held against the native headless run's, the page's storage, its printout
# panel and controls, where it puts the picture, its use from the keyboard
# alone, its folder to host: offline starts and updates, and play by touch
# alone with the on-screen keys. Installs what is missing: Debian's chromium,
# npm and puppeteer-core (into the web build's node/ folder);
# tools/web-build.sh installs emscripten, and the native tree is
# built when it lacks the driver.
#   tools/web-test.sh [WEB_DIR [NATIVE_TREE]]    (build/web and build unless given)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
web="${1:-$top/build/web}"
# Absolute: the web build runs its asset compiler from another folder.
native="$(realpath -m "${2:-$top/build}")"
# Works with node 20 and drives Debian's chromium through its own protocol.
puppeteer_version=21.11.0
started=$SECONDS

# The native tree's asset compiler, brought up to date, builds the page's data too.
if [ -f "$native/CMakeCache.txt" ] && cmake --build "$native" --target zun_assetc >/dev/null; then
  ZUN_HOST_ASSETC="$native/zun_assetc" "$top/tools/web-build.sh" "$web"
else
  "$top/tools/web-build.sh" "$web"
fi
web="$(cd "$web" && pwd)"

missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] || "$top/tools/install-deps.sh" "${missing[@]}"

if [ ! -f "$web/node/node_modules/puppeteer-core/package.json" ]; then
  echo "Installing puppeteer-core $puppeteer_version into $web/node"
  mkdir -p "$web/node"
  [ -f "$web/node/package.json" ] || echo '{"private": true}' > "$web/node/package.json"
  (cd "$web/node" && npm install --no-audit --no-fund --loglevel=error \
    "puppeteer-core@$puppeteer_version")
fi

# The native run needs every program in its game folder, not the driver alone.
[ -x "$native/game/zungeo" ] || "$top/tools/build.sh" "$native"

echo "Running the web tests"
status=0
# The touch play keeps the real clock and mostly waits, so it runs beside the
# others, in a browser of its own; its lines follow theirs.
touch_log="$(mktemp)"
trap 'rm -f "$touch_log"' EXIT
node "$top/tests/web/touch.mjs" "$web" >"$touch_log" 2>&1 &
touch_play=$!
node "$top/tests/web/cycle.mjs" "$web" "$native/game" || status=1
node "$top/tests/web/storage.mjs" "$web" || status=1
node "$top/tests/web/page.mjs" "$web" || status=1
node "$top/tests/web/layout.mjs" "$web" || status=1
node "$top/tests/web/keyboard.mjs" "$web" || status=1
node "$top/tests/web/offline.mjs" "$web" || status=1
wait "$touch_play" || status=1
cat "$touch_log"
if [ $status -ne 0 ]; then
  echo "The web tests failed" >&2
  exit 1
fi
echo "The web tests passed in $((SECONDS - started)) s, building included"
