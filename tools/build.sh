#!/usr/bin/env bash
# Configures and builds everything into a build tree (programs and data in its game/):
# build/ unless a folder is given; any further arguments go to cmake's configure step.
#   tools/build.sh [DIR [CMAKE_OPTION...]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-$top/build}"
[ $# -gt 0 ] && shift
"$top/tools/install-deps.sh"
echo "Building into $tree"
cmake -S "$top" -B "$tree" -G Ninja "$@" >/dev/null
cmake --build "$tree"
