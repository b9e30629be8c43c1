#!/usr/bin/env bash
# The soak: every stage played with random keys from a fixed seed, under the sanitizers.
#   tests/soak/soak.sh          30,000 frames a stage and from the title (what the tests run)
#   tests/soak/soak.sh LONG     200,000 frames a stage, and one run of 200,000 frames from the title
# Uses the sanitizer build in build-test/ (./setup.sh test makes it; BUILD=dir for another) and
# runs the stages side by side (JOBS, default 4). Fails when any run fails or reports.
set -u
cd "$(dirname "$0")/../.."
build=${BUILD:-build-test}
jobs=${JOBS:-4}
frames=30000
runs=(1 2 3 4 5 6 7 title)
if [ "${1:-}" = LONG ]; then
  frames=200000
fi
soak=$build/bin/bellfire_soak
if [ ! -x "$soak" ]; then
  echo "soak.sh: $soak not found: build the tests first (./setup.sh test)" >&2
  exit 2
fi
logs=$(mktemp -d)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
printf '%s\n' "${runs[@]}" |
  xargs -P "$jobs" -I{} sh -c '"$1" {} "$2" 1 > "$3/{}.log" 2>&1; echo $? > "$3/{}.status"' _ \
    "$soak" "$frames" "$logs"
failed=0
for run in "${runs[@]}"; do
  status=$(cat "$logs/$run.status")
  if [ "$status" = 0 ]; then
    cat "$logs/$run.log"
  else
    failed=1
    echo "soak from $run FAILED (status $status):"
    cat "$logs/$run.log"
  fi
done
rm -rf "$logs"
exit $failed
