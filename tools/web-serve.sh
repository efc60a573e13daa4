#!/usr/bin/env bash
# Serves the web page's folder to host (DIR/site of a web build, build/web
# unless given, or such a folder itself) on this machine, at the address path
# PATH (/ unless given): its files only, never a folder listing.
#   tools/web-serve.sh [DIR [PORT [PATH]]]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/build/web}"
port="${2:-8000}"
base="${3:-/}"
[ -f "$dir/site/sw.js" ] && dir="$dir/site"
if [ ! -f "$dir/index.html" ] || [ ! -f "$dir/sw.js" ]; then
  echo "No web page in $dir: run tools/web-build.sh first." >&2
  exit 1
fi
case "$port" in '' | *[!0-9]*) echo "The port must be a number, not \"$port\"." >&2; exit 2 ;; esac
case "$base" in /*) ;; *) base="/$base" ;; esac
case "$base" in */) ;; *) base="$base/" ;; esac
echo "Open http://127.0.0.1:$port$base in a web browser (Ctrl+C ends)."
exec python3 "$top/tools/web-serve.py" "$dir" "$port" --bind 127.0.0.1 --path "$base"
