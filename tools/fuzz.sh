#!/usr/bin/env bash
# Builds the fuzz targets in a clang tree and runs them.
#
#   tools/fuzz.sh --short                 each target briefly over its seeds (ctest)
#   tools/fuzz.sh --seconds S [TARGET...] each target for S seconds
#   tools/fuzz.sh --runs N [TARGET...]    each target for N executions in all
# Options: --jobs J (parallel fuzzing processes, default: the cores),
#          --build DIR (the clang tree, default build/fuzz; ./test's sanitizer
#          tree, build/asan, builds the targets too).
# Targets: those listed in tests/fuzz/targets.txt (default: all).
# What a run finds is kept in DIR/runs/TARGET/ (corpus/, artifacts/, logs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
mode=""
amount=""
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
# The first word of each line that is not a comment; CMake reads the same list.
mapfile -t all_targets < <(awk '!/^#/ && NF { print $1 }' "$root/tests/fuzz/targets.txt")

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' |
    sed "s|those listed in tests/fuzz/targets.txt|${all_targets[*]}|" >&2
  exit 2
}

is_count() { [[ "$1" =~ ^[1-9][0-9]*$ ]]; }

while [ $# -gt 0 ]; do
  case "$1" in
    --short) mode=short ;;
    --seconds | --runs)
      [ $# -ge 2 ] && is_count "$2" || { echo "fuzz.sh: $1 needs a whole number above 0" >&2; exit 2; }
      mode=${1#--}
      amount=$2
      shift ;;
    --jobs)
      [ $# -ge 2 ] && is_count "$2" || { echo "fuzz.sh: --jobs needs a whole number above 0" >&2; exit 2; }
      jobs=$2
      shift ;;
    --build)
      [ $# -ge 2 ] || { echo "fuzz.sh: --build needs a folder" >&2; exit 2; }
      build=$(realpath -m "$2")
      shift ;;
    -h | --help) usage ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; usage ;;
    *)
      if [[ " ${all_targets[*]} " != *" $1 "* ]]; then
        echo "fuzz.sh: no fuzz target named $1 (targets: ${all_targets[*]})" >&2
        exit 2
      fi
      targets+=("$1") ;;
  esac
  shift
done
[ -n "$mode" ] || usage
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# Without clang and its libFuzzer there is nothing to build; the short run
# is then skipped, not failed, so the ordinary test command still passes.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  if [ "$mode" = short ]; then
    echo "fuzz.sh: clang with libFuzzer is not installed; the fuzz targets are skipped"
    exit 0
  fi
  echo "fuzz.sh: clang with libFuzzer is needed (tools/install-deps.sh fuzz installs it)" >&2
  exit 1
fi

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZUN_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$instrument" \
    -DCMAKE_CXX_FLAGS="$instrument" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
fi
cmake --build "$build" --target fuzz_targets

if [ "$mode" = short ]; then
  regex=$(IFS='|'; echo "^fuzz_(${targets[*]})\$")
  exec ctest --test-dir "$build" -L fuzz -R "$regex" --output-on-failure -j "$jobs"
fi

# The largest input each target is given: a whole picture for the round
# trip, a long code stream for the decoder; the seeds set the rest.
max_len_of() {
  case "$1" in
    round_trip) echo "-max_len=16001" ;;
    uncompress) echo "-max_len=20000" ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  work="$build/runs/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  options=(-timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "-artifact_prefix=$work/artifacts/"
           $(max_len_of "$target"))
  if [ "$mode" = seconds ]; then
    options+=("-max_total_time=$amount")
  else
    options+=("-runs=$(( (amount + jobs - 1) / jobs ))")
  fi
  echo "== $target: $mode $amount over $jobs jobs"
  rm -f "$work"/fuzz-*.log
  if ! (cd "$work" && "$build/fuzz/fuzz_$target" "${options[@]}" -jobs="$jobs" -workers="$jobs" \
          "$work/corpus" "$root/tests/fuzz/corpus/$target" >"$work/run.log" 2>&1); then
    status=1
  fi
  # Each job reports its executions when it ends.
  executions=$(cat "$work"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  findings=$(find "$work/artifacts" -type f | wc -l)
  echo "   $executions executions, $findings findings in $work/artifacts"
  [ "$findings" -eq 0 ] || status=1
done
exit $status
