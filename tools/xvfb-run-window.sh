#!/usr/bin/env bash
# Runs a program with the window backend on a virtual display, for machines
# without a screen, and saves what the screen shows at given moments. The
# virtual screen is as large as the window opens (960x720), so a screenshot
# is the window. Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER says
# otherwise (disk with SDL_DISKAUDIOFILE records it).
#
#   tools/xvfb-run-window.sh [-g WxH] [-s SECONDS FILE.png]... -- program [args]
set -euo pipefail

geometry=960x720
shots=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -g) geometry="$2"; shift 2 ;;
    -s) shots+=("$2" "$3"); shift 3 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [-g WxH] [-s SECONDS FILE.png]... -- program [args]" >&2
  exit 2
fi
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed" >&2; exit 2; }
if [[ ${#shots[@]} -gt 0 ]] && ! command -v import >/dev/null; then
  echo "$0: screenshots need ImageMagick's import" >&2
  exit 2
fi

display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${geometry}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

export DISPLAY=":$display"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$@" &
program=$!

elapsed=0
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  at="${shots[i]}"
  sleep "$(awk -v a="$at" -v b="$elapsed" 'BEGIN { d = a - b; print (d > 0 ? d : 0) }')"
  elapsed="$at"
  if kill -0 "$program" 2>/dev/null; then
    import -window root "${shots[i + 1]}"
  else
    echo "$0: the program had ended before ${at}s; no ${shots[i + 1]}" >&2
  fi
done
set +e
wait "$program"
status=$?
exit "$status"
