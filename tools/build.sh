#!/usr/bin/env bash
# Configures and builds everything into build/ (programs and data in build/game/).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/install-deps.sh"
echo "Building into $top/build"
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build"
