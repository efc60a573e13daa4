#!/usr/bin/env bash
# Configures and builds into a build tree (programs and data in its game/):
# build/ unless a folder is given; any further arguments go to cmake's configure step.
#   tools/build.sh [--game] [DIR [CMAKE_OPTION...]]
# Everything by default (the game, the tests, the benches), after installing the
# test profile's packages. --game: the play profile's packages and the game folder
# alone; a new tree is configured without the tests and benches, and a tree that
# has them keeps them, unbuilt.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
game_only=false
if [ "${1:-}" = --game ]; then
  game_only=true
  shift
fi
tree="${1:-$top/build}"
[ $# -gt 0 ] && shift

if $game_only; then
  "$top/tools/install-deps.sh" play
  [ -f "$tree/CMakeCache.txt" ] || set -- -DZUN_TESTS=OFF -DZUN_BENCH=OFF "$@"
  targets=(--target game_folder)
else
  "$top/tools/install-deps.sh" test
  # A tree that ./play made gets its tests and benches; later options may leave them out.
  set -- -DZUN_TESTS=ON -DZUN_BENCH=ON "$@"
  targets=()
fi
echo "Building into $tree"
cmake -S "$top" -B "$tree" -G Ninja "$@" >/dev/null
cmake --build "$tree" "${targets[@]}"
