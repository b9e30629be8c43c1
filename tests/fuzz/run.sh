#!/usr/bin/env bash
# Builds every fuzz target with clang (in build-fuzz/) and runs each for SECONDS seconds on a
# scratch copy of its seed corpus, several at a time. Prints one line per target and exits
# non-zero when any of them found a crash; the input that made it is kept in
# build-fuzz/fuzz-findings/.
#   tests/fuzz/run.sh [SECONDS]            (default 20)
#   BELLFIRE_FUZZ_JOBS=N                   targets run at once (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${1:-20}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
cores=$(nproc 2>/dev/null || echo 2)
jobs=${BELLFIRE_FUZZ_JOBS:-$cores}
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBELLFIRE_FUZZ=ON -DBELLFIRE_TESTS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" -j "$jobs" --target fuzz_targets

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bellfire-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
findings=$build/fuzz-findings
mkdir -p "$findings"

# Runs one target; writes its summary line to $scratch/NAME.summary. No single allocation may
# pass 512 MB (the largest picture allowed decodes to 64 MB), nor the whole run 2 GB.
run_one() {
  local target=$1 name work status runs added cov line
  name=$(basename "$target")
  work=$scratch/$name
  mkdir -p "$work/corpus" "$work/tmp"
  if [ -d "tests/fuzz/corpus/$name" ]; then cp -R "tests/fuzz/corpus/$name/." "$work/corpus/"; fi
  status=0
  TMPDIR=$work/tmp "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    line="ok     $name: ${seconds} s, ${runs:-?} runs, ${added:-0} new inputs, coverage ${cov:-?}"
  else
    line="FAILED $name: exit status $status after ${runs:-?} runs"
    local artifact
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*; do
      [ -e "$artifact" ] || continue
      cp "$artifact" "$findings/$name-$(basename "$artifact")"
      line="$line, input kept as $findings/$name-$(basename "$artifact")"
    done
    { echo "--- $name"; tail -n 60 "$work/log"; } >"$scratch/$name.failure"
  fi
  echo "$line" >"$scratch/$name.summary"
}

# One target per source file (a program left in the build folder by a removed source is not run).
targets=()
for source in tests/fuzz/fuzz_*.cpp; do
  target=$build/fuzz/$(basename "$source" .cpp)
  [ -x "$target" ] || { echo "fuzz target $target was not built" >&2; exit 1; }
  targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in tests/fuzz" >&2; exit 1; }
echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  cat "$scratch/$name.summary"
  if [ -e "$scratch/$name.failure" ]; then failed=$((failed + 1)); fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
if [ "$failed" -ne 0 ]; then
  cat "$scratch"/*.failure >&2
  exit 1
fi
