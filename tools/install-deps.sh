#!/usr/bin/env bash
# Installs the Debian packages the build needs, or the packages named, when
# they are missing.
#   tools/install-deps.sh [PACKAGE...]
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev libcairo2-dev xvfb
          nlohmann-json3-dev
          clang libfuzzer-14-dev)  # the fuzz targets (tools/fuzz.sh)
[ $# -eq 0 ] || packages=("$@")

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
