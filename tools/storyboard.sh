#!/usr/bin/env bash
# Storyboard of the game: runs the built programs headless through geomenu's
# first run, a return run with a printout and the goodbye, and the screens of
# the states quiz, the landmarks quiz and Terms, and saves the key frames of
# every scene as PNGs in one folder.
#
#   tools/storyboard.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR defaults to build (its game/ folder holds the programs and their
# data files); OUT_DIR defaults to BUILD_DIR/storyboard. Graphics frames are
# 320x200, text screens 640x200. The runs take no real time: the clock is
# virtual, and the timed shots below follow the scenes' tick counts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if ! build=$(cd "$build" 2>/dev/null && pwd); then
  echo "storyboard: no build folder ${1:-$root/build}; build first (tools/build.sh)" >&2
  exit 2
fi
out=${2:-$build/storyboard}
game=$build/game

if [[ ! -x $game/geomenu ]]; then
  echo "storyboard: no $game/geomenu; build first (tools/build.sh)" >&2
  exit 2
fi
if ! mkdir -p "$out" 2>/dev/null || [[ ! -w $out ]]; then
  echo "storyboard: cannot write the frames in $out" >&2
  exit 2
fi
out=$(cd "$out" && pwd)
rm -f "$out"/*.png

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for picture in "$game"/*.cpr; do
  [[ -e $picture ]] && ln -s "$picture" "$work/"
done
# A picture not built yet shows as blank (an empty code stream) rather than
# stopping the run.
for picture in zun_shp1 zun_shp2 zun_shp3 zun_shp4 zun_hse zun_door zun_dor2 zun_ins \
  zun_cert zun_cpt chrset; do
  if [[ ! -e $work/$picture.cpr ]]; then
    echo "storyboard: $picture.cpr is not built; blank in the frames" >&2
    printf '\0' >"$work/$picture.cpr"
  fi
done
# No activity programs here: the hand-off asks for diskette B, which is a frame too.

# Runs geomenu in the work folder with a key script; the exit code is the
# scene's own business; a script that ran dry (124) or an error exit (0) is
# a fault here.
run_geomenu() {
  local keys=$1
  shift
  printf '%s' "$keys" >"$work/keys"
  local status=0
  (cd "$work" && ZUN_HEADLESS=1 ZUN_KEYS="$work/keys" ZUN_SHOTS="$out" \
    "$game/geomenu" "$@") >"$work/transcript" 2>"$work/errors" ||
    status=$?
  if [[ $status -eq 124 || $status -eq 0 ]]; then
    echo "storyboard: geomenu $* ended early (status $status):" >&2
    tail -n 3 "$work/transcript" "$work/errors" >&2
    exit 1
  fi
  grep -v '^zun: ' "$work/errors" >&2 || true
}

# A shot waits for the program to look at the keyboard, and one right after
# another shot is taken with it; scenes that run on their own are caught by
# waits, which count from the key or shot before and follow the scenes' ticks.
#
# First run. The title never looks at the keyboard, so its frames are timed
# from the start; the third falls while the eleventh letter stands, the
# fourth while the finished title is held.
first_run='{wait 2.0}{shot 01-title-figure}{wait 3.0}{shot 02-title-walkers}'
first_run+='{wait 4.19}{shot 03-title-letters}{wait 1.0}{shot 03-title-finished}'
first_run+='{wait 4.2}{shot 04-name-figures}'
first_run+='{wait 4.0}{shot 05-name-entry}Ann{enter}Lee{shot 06-names-typed}{enter}'
# The greeting: timed from the doorbell key.
first_run+='{shot 07-doorbell}x{wait 1.2}{shot 08-door-opening}'
first_run+='{wait 3.8}{shot 09-greeting-page-1}{wait 3.7}{shot 10-greeting-page-2}'
first_run+='{wait 3.7}{shot 11-greeting-page-3}{wait 2.6}{shot 12-garage}'
# The menu: each shot falls in the half of the blink when the item is lit.
first_run+='{space}{wait 0.2}{shot 13-menu-item-0}'
for item in 1 2 3 4 5; do
  first_run+="{down}{wait 0.2}{shot 1$((3 + item))-menu-item-$item}"
done
first_run+='{down}{down}{enter}{shot 19-handoff-diskette-prompt}k'
run_geomenu "$first_run"

# Return run: what the states quiz would have left.
printf ' 7 \r\n 10 \r\n' >"$work/in.dat"
return_run='{wait 0.8}{shot 20-return-garage}{wait 1.5}{shot 21-certificate}k'
return_run+='{shot 22-printout-question}y{shot 23-epson-question}Y{shot 24-printer-ready}k'
# The goodbye: timed from the Enter that chooses it.
return_run+='{up}{enter}{wait 5}{shot 26-goodbye}{wait 8.25}{shot 27-goodbye-dissolve}'
run_geomenu "$return_run" return
# The virtual printer left the raw stream and the printed page in printouts/.
printed=("$work"/printouts/*.prn)
[[ -e ${printed[0]} ]] && cp "${printed[0]}" "$work/printer.prn"

# The printable certificate is on the screen only while it is printed, and
# the printer's bit-image bands carry it pixel for pixel (two needles a
# colour bit), so its frame is read back from the printer's byte stream.
if [[ -s $work/printer.prn ]] && command -v python3 >/dev/null; then
  python3 - "$work/printer.prn" "$out/25-printable-certificate.png" <<'EOF'
import struct, sys, zlib
stream = open(sys.argv[1], "rb").read()
palette = [(0, 0, 0), (0x00, 0xAA, 0x00), (0xAA, 0x00, 0x00), (0xAA, 0x55, 0x00)]
screen = [[0] * 80 for _ in range(200)]
at = 3  # after ESC 3 24
for column in range(80):
    if stream[at:at + 2] != b"\x1bK":
        sys.exit("storyboard: the printer stream is not 80 bit-image bands")
    n = stream[at + 2] | stream[at + 3] << 8
    band = stream[at + 4:at + 4 + n]
    for index in range(0, n, 2):
        screen[199 - index // 2][column] = band[index]
    at += 4 + n + 2
rows = b""
for row in screen:
    line = bytearray([0])
    for byte in row:
        for shift in (6, 4, 2, 0):
            line += bytes(palette[(byte >> shift) & 3])
    rows += bytes(line)
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 320, 200, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
EOF
else
  echo "storyboard: no printable certificate frame (no printer bytes or no python3)" >&2
fi

# The page as the printer put it on paper.
if [[ -e ${printed[0]} ]]; then
  cp "${printed[0]%.prn}.png" "$out/28-printed-page.png"
else
  echo "storyboard: nothing was printed" >&2
fi

# A quiz's folder of its own: its data file and the names the menu left.
quiz_folder() {
  local folder=$work/$1
  mkdir -p "$folder"
  ln -s "$game/$2" "$folder/"
  printf 'Ann\r\nLee\r\n%s\r\n' "$3" >"$folder/out.dat"
}

# Runs a quiz in its folder with a key script at a fixed clock, so the
# question order is the same every time; the transcript is kept for the next
# run.
run_quiz() {
  local program=$1 clock=$2 keys=$3
  local folder=$work/$program
  printf '%s' "$keys" >"$folder/keys"
  local status=0
  (cd "$folder" && ZUN_HEADLESS=1 ZUN_CLOCK=$clock ZUN_KEYS="$folder/keys" ZUN_SHOTS="$out" \
    "$game/$program") >"$folder/transcript" 2>"$folder/errors" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "storyboard: $program ended with status $status:" >&2
    tail -n 3 "$folder/transcript" "$folder/errors" >&2
    exit 1
  fi
}

# The states quiz, when it is built.
if [[ -x $game/zunstate && -e $game/outline.PIC ]]; then
  quiz_folder zunstate outline.PIC 1
  quiz=$work/zunstate
  run_zunstate() { run_quiz zunstate 09:30:00 "$1"; }
  # The answer the quiz shows after the first wrong one.
  first_revealed() {
    awk 'found && $0 !~ /^ *$/ { print; exit } $0 == "next time." { found = 1 }' "$quiz/transcript"
  }

  # Title, the three groups of instructions at the key picture, the mode
  # choice, then a question in mode 1, the letter-by-letter reveal and the
  # finished reveal held before the next question.
  keys='{shot 30-states-title}y{enter}{shot 31-states-instructions-1}{space}'
  keys+='{shot 32-states-instructions-2}{space}{shot 33-states-instructions-3}{space}'
  keys+='{shot 34-states-mode-choice}1{enter}{shot 35-states-mode-1-question}'
  keys+='x{enter}{wait 0.55}{shot 36-states-reveal}{wait 1}{shot 39-states-reveal-held}'
  # Three missed, then Esc: the review, and after its four seconds the Enter prompt.
  keys+='x{enter}x{enter}{esc}{wait 2}{shot 37-states-look-at-the-ones}{wait 3}'
  keys+='{shot 38-states-press-enter}{enter}'
  run_zunstate "$keys"
  # Mode 2: a right answer and Zun's praise, shown while the next question is drawn.
  run_zunstate 'n{enter}2{enter}x{enter}{esc}{enter}'
  answer=$(first_revealed)
  run_zunstate "n{enter}2{enter}{shot 40-states-mode-2-question}$answer{enter}{wait 0.5}{shot 41-states-praise}{esc}"
  # Mode 3 and its abbreviation reveal, which stays for two seconds.
  run_zunstate 'n{enter}3{enter}{shot 42-states-mode-3-question}x{enter}{wait 1}{shot 43-states-abbreviation-reveal}{esc}{enter}'
else
  echo "storyboard: zunstate or its map is not built; no states quiz frames" >&2
fi

# The landmarks quiz, when it is built.
if [[ -x $game/landmark && -e $game/ZUNDATA.DAT ]]; then
  quiz_folder landmark ZUNDATA.DAT 2
  marks=$work/landmark
  run_landmark() { run_quiz landmark 14:05:00 "$1"; }
  # The letter of the right choice of each question answered: the three
  # choices stand on the lines before the message that names the right state.
  right_letters() {
    awk '{
      state = ""
      if ($0 ~ /^Sorry, it.s .*\.$/) state = substr($0, 13, length($0) - 13)
      else if ($0 ~ / is right!$/) state = substr($0, 1, length($0) - 10)
      if (state != "") {
        if (c1 == state) printf "a"; else if (c2 == state) printf "b"; else if (c3 == state) printf "c"
      }
      c1 = c2; c2 = c3; c3 = $0
    }' "$marks/transcript"
  }
  run_landmark '3{enter}aa{esc}'
  letters=$(right_letters)
  right=${letters:0:1}
  wrong=$([[ ${letters:1:1} == a ]] && echo b || echo a)
  # Timed from each choice: the flight comes about 3.5 s after the key, the
  # landing and its message about 5.5 s; the walk-away 1.6 s after Esc.
  keys='{shot 50-landmarks-title}3{shot 51-landmarks-count}{enter}'
  keys+="{shot 52-landmarks-question}$right{wait 3.5}{shot 53-landmarks-flight}"
  keys+='{wait 2}{shot 54-landmarks-right-landing}'
  keys+="{wait 5}{shot 55-landmarks-next-question}$wrong{wait 5.5}{shot 56-landmarks-wrong-landing}"
  keys+='{wait 5}{esc}{wait 1.6}{shot 57-landmarks-walk-away}'
  run_landmark "$keys"
else
  echo "storyboard: landmark or ZUNDATA.DAT is not built; no landmarks quiz frames" >&2
fi

# Terms, Zun's word book, when it is built.
if [[ -x $game/lexor ]]; then
  mkdir -p "$work/lexor"
  printf 'Ann\r\nLee\r\n0\r\n' >"$work/lexor/out.dat"
  words=$work/lexor
  run_lexor() { run_quiz lexor 10:15:00 "$1"; }
  # The right letter of each question of a run answered with a: a wrong
  # answer is followed by the right word, a right one by praise.
  word_letters() {
    awk '
      /^a\. / { n++; c1 = substr($0, 4) }
      /^b\. / { c2 = substr($0, 4) }
      /^c\. / { c3 = substr($0, 4) }
      previous == "The word is" { letter[n] = $0 == c1 ? "a" : $0 == c2 ? "b" : "c" }
      { previous = $0 }
      END { for (i = 1; i <= n; i++) printf "%s", (i in letter) ? letter[i] : "a" }
    ' "$words/transcript"
  }
  run_lexor '{space}aaaaaaaaaa'
  letters=$(word_letters)
  right=${letters:0:1}
  wrong=$([[ ${letters:1:1} == a ]] && echo b || echo a)
  # Each answer stands with its picture for three seconds; the goodbye too.
  keys="{shot 60-terms-title}{space}{shot 61-terms-question}$right{wait 1}{shot 62-terms-praise}"
  keys+="$wrong{wait 1}{shot 63-terms-wrong-answer}{esc}{wait 1}{shot 64-terms-end}"
  run_lexor "$keys"
else
  echo "storyboard: lexor is not built; no Terms frames" >&2
fi

# Timeline, when it is built: the title, a pair, a right and a wrong
# verdict, the finished line. In a first run answered a throughout, each
# pair it got wrong ("Not quite,") was b's.
if [[ -x $game/chronal ]]; then
  mkdir -p "$work/chronal"
  printf 'Ann\r\nLee\r\n3\r\n' >"$work/chronal/out.dat"
  run_chronal() { run_quiz chronal 10:20:30 "$1"; }
  run_chronal '{space}aaaaaaaaaa{enter}'
  # The right letter of each pair, t for a pair of one year.
  letters=$(awk '/^a  / { if (n++) printf "%s", l; l = "a" } /^Not quite,$/ { l = "b" }
    /^Both joined$/ { l = "t" } END { printf "%s", l }' "$work/chronal/transcript")
  if [[ ${#letters} -eq 10 ]]; then
    # Each verdict stands 2 s after its key; the score 2 s after the last.
    # The first pair is answered right, the first later pair of two years
    # wrong, the rest right.
    keys='{shot 80-timeline-title}{space}{shot 81-timeline-pair}'
    missed=0
    for ((i = 0; i < 10; ++i)); do
      letter=${letters:i:1}
      [[ $letter == t ]] && letter=a
      if ((i > 0 && missed == 0)) && [[ ${letters:i:1} != t ]]; then
        missed=1
        letter=$([[ $letter == a ]] && echo b || echo a)
        keys+="$letter{wait 0.5}{shot 83-timeline-wrong}{wait 2}"
      elif ((i == 0)); then
        keys+="$letter{wait 0.5}{shot 82-timeline-right}{wait 2}"
      else
        keys+=$letter
      fi
    done
    keys+='{wait 0.5}{shot 84-timeline-full-line}{wait 2.5}{shot 85-timeline-press-enter}{enter}'
    run_chronal "$keys"
  else
    echo "storyboard: chronal's first run did not show ten pairs; no Timeline frames" >&2
  fi
else
  echo "storyboard: chronal is not built; no Timeline frames" >&2
fi

# Your Life, when it is built: the state asked for (a name that is none
# first), the home state on the map, a neighbour found, one that is not, the
# missed ones with the key of the four looks; the Four Corners' two balloon
# pages; and Alaska, which the map leaves out, with its capital asked.
if [[ -x $game/mybio && -e $game/outline.PIC ]]; then
  quiz_folder mybio outline.PIC 4
  run_mybio() { run_quiz mybio 11:00:00 "$1"; }
  keys='{shot 90-yourlife-title}narnia{enter}{shot 91-yourlife-try-again}'
  keys+='tx{enter}{wait 2.5}{shot 92-yourlife-home-state}ok{enter}{shot 93-yourlife-neighbour}'
  keys+='ohio{enter}{shot 94-yourlife-not-a-neighbour}{enter}{wait 1}{shot 95-yourlife-missed}'
  keys+='{wait 4}{shot 96-yourlife-press-enter}{enter}'
  run_mybio "$keys"
  run_mybio 'az{enter}{wait 2.5}co{enter}{wait 1}{shot 9a-yourlife-four-corners}{wait 2}{shot 9b-yourlife-four-corners-2}{esc}{esc}'
  keys='alaska{enter}{shot 97-yourlife-alaska}{space}{shot 98-yourlife-alaska-capital}'
  keys+='juneau{enter}{wait 1}{shot 99-yourlife-alaska-right}{wait 2}{enter}'
  run_mybio "$keys"
else
  echo "storyboard: mybio or its map is not built; no Your Life frames" >&2
fi

shopt -s nullglob
frames=("$out"/*.png)
echo "storyboard: ${#frames[@]} frames in $out"
