#!/usr/bin/env bash
# Serves the web build (build/web unless a folder is given) on this machine.
#   tools/web-serve.sh [DIR [PORT]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/build/web}"
port="${2:-8000}"
if [ ! -f "$dir/index.html" ] || [ ! -f "$dir/zungeo.js" ]; then
  echo "No web build in $dir: run tools/web-build.sh first." >&2
  exit 1
fi
case "$port" in '' | *[!0-9]*) echo "The port must be a number, not \"$port\"." >&2; exit 2 ;; esac
echo "Open http://127.0.0.1:$port/ in a web browser (Ctrl+C ends)."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
