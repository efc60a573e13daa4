#!/usr/bin/env bash
# Runs the game's cycle from the current folder (a game folder): geomenu,
# then by its exit code the activity, then geomenu for the certificate, and
# so on until the goodbye (8). Each program opens its own window.
set -uo pipefail

activity_for() {
  case $1 in
    7) echo lexor ;;
    6) echo zunstate ;;
    5) echo landmark ;;
    4) echo chronal ;;
    3) echo mybio ;;
  esac
}

./geomenu "$@"
status=$?
while :; do
  case $status in
    8) exit 0 ;;
    3 | 4 | 5 | 6 | 7) ;;
    *)
      echo "play: geomenu ended with status $status" >&2
      exit "$status"
      ;;
  esac
  program=$(activity_for "$status")
  if [[ -x ./$program ]]; then
    ./"$program"
    code=$?
    [[ $code -eq 130 ]] && exit 130  # the window was closed
  else
    echo "play: $program is not part of this package; it counts as nothing asked"
    printf ' 0 \r\n 0 \r\n' >in.dat
  fi
  ./geomenu return
  status=$?
done
