#!/usr/bin/env bash
# Installs the Debian packages of the profiles (or the packages) named, when
# they are missing (the test profile when none is named); --list prints
# them, one a line, and installs nothing.
#   tools/install-deps.sh [--list] [PROFILE|PACKAGE...]
# Profiles: play   building and playing the game (./play)
#           test   play's, and what the tests and the package test need (./test)
#           fuzz   test's, and clang with libFuzzer (tools/fuzz.sh)
#           web    play's, and emscripten (tools/web-build.sh)
set -euo pipefail

profile_play=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libcairo2-dev nlohmann-json3-dev)
# GoogleTest; Xvfb for the window test; for the Debian package and its checks,
# dpkg-dev and file (cpack's dependency finder), appstream and desktop-file-utils.
profile_test=("${profile_play[@]}" libgtest-dev xvfb dpkg-dev file appstream desktop-file-utils)
profile_fuzz=("${profile_test[@]}" clang libfuzzer-14-dev)
profile_web=("${profile_play[@]}" emscripten)

usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
[ $# -gt 0 ] || set -- test

packages=()
for word in "$@"; do
  case "$word" in
    play) packages+=("${profile_play[@]}") ;;
    test) packages+=("${profile_test[@]}") ;;
    fuzz) packages+=("${profile_fuzz[@]}") ;;
    web) packages+=("${profile_web[@]}") ;;
    -h | --help) usage ;;
    -*) echo "install-deps.sh: unknown option $word" >&2; usage ;;
    *) packages+=("$word") ;;
  esac
done
# Each once, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "Missing packages (${missing[*]}) and neither root nor sudo: install them and try again." >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
