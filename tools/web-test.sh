#!/usr/bin/env bash
# Builds the game for the web and plays it in headless Chromium: a whole cycle
# held against the native headless run's, the page's storage, its printout
# panel and controls, where it puts the picture, its use from the keyboard
# alone, the teacher's results view, its folder to host: offline starts and
# updates, its package for learning platforms played in one, and play by
# touch alone with the on-screen keys. Installs what is missing: Debian's
# chromium, npm, puppeteer-core and scorm-again (into the web build's node/
# folder); tools/web-build.sh installs emscripten, and the native tree is
# built when it lacks the driver.
#   tools/web-test.sh [WEB_DIR [NATIVE_TREE]]    (build/web and build unless given)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
web="${1:-$top/build/web}"
# Absolute: the web build runs its asset compiler from another folder.
native="$(realpath -m "${2:-$top/build}")"
# Works with node 20 and drives Debian's chromium through its own protocol.
puppeteer_version=21.11.0
# A learning platform's SCORM 1.2 run-time, playing the platform.
scorm_again_version=3.4.3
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
if [ ! -f "$web/node/node_modules/scorm-again/package.json" ]; then
  echo "Installing scorm-again $scorm_again_version into $web/node"
  (cd "$web/node" && npm install --no-audit --no-fund --loglevel=error \
    "scorm-again@$scorm_again_version")
fi

# The native run needs every program in its game folder, not the driver alone.
[ -x "$native/game/zungeo" ] || "$top/tools/build.sh" "$native"

echo "Running the web tests"
status=0
node "$top/tests/web/cycle.mjs" "$web" "$native/game" || status=1
node "$top/tests/web/touch.mjs" "$web" "$native/game" || status=1
node "$top/tests/web/storage.mjs" "$web" || status=1
node "$top/tests/web/page.mjs" "$web" || status=1
node "$top/tests/web/layout.mjs" "$web" || status=1
node "$top/tests/web/keyboard.mjs" "$web" || status=1
node "$top/tests/web/results.mjs" "$web" "$native/game" || status=1
node "$top/tests/web/offline.mjs" "$web" || status=1
node "$top/tests/web/scorm.mjs" "$web" "$native/game" || status=1
if [ $status -ne 0 ]; then
  echo "The web tests failed" >&2
  exit 1
fi
echo "The web tests passed in $((SECONDS - started)) s, building included"
