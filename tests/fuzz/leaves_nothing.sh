#!/usr/bin/env bash
# Runs a fuzz target with a temporary folder of its own and fails when the
# run leaves anything in it.
#   tests/fuzz/leaves_nothing.sh TMPDIR TARGET [ARGUMENT...]
set -euo pipefail
tmp="$1"
shift
rm -rf "$tmp"
mkdir -p "$tmp"
TMPDIR="$tmp" "$@"
left=$(ls -A "$tmp")
if [ -n "$left" ]; then
  echo "the fuzz run left behind in $tmp: $left" >&2
  exit 1
fi
