#!/usr/bin/env bash
# A capture of the game's sound while stage 1 is played (tests/bench/bench_real.sh), then its
# gaps and levels (dropouts.py) and how soon each effect was heard (effect_latency.py). Needs a
# sound server for the game and parec (for example PulseAudio with a null sink). Run by hand:
#
#   tests/bench/sound_capture.sh OUT-FOLDER [bench_real.sh options...]
#
# for example `tests/bench/sound_capture.sh /tmp/cap --seconds 180 --load 4`, or pinned:
# `taskset -c 0,1 tests/bench/sound_capture.sh /tmp/cap --seconds 180 --load 2`. The key script
# defaults to stage1-firing.keys (a shot every 0.2 s). OUT-FOLDER keeps the capture
# (capture.raw), the effect log (sound.log), the frame log (frames.log) and the reports.
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OUT-FOLDER [bench_real.sh options...]" >&2; exit 2; }
out=$1
shift
mkdir -p "$out"
command -v parec >/dev/null || { echo "sound_capture: parec is missing" >&2; exit 2; }
keys=(--keys "$here/stage1-firing.keys")
for a in "$@"; do [ "$a" = --keys ] && keys=(); done

python3 "$here/capture.py" "$out/capture.raw" &
capture=$!
trap 'kill $capture 2>/dev/null' EXIT
BELLFIRE_SOUND_LOG=$out/sound.log BENCH_FRAME_LOG=$out/frames.log \
  "$here/bench_real.sh" "${keys[@]}" "$@" | tee "$out/bench.txt"
sleep 0.5  # the last of the sound reaches the capture
kill -TERM $capture
wait $capture
trap - EXIT
# Stage 1 from its first shown frame on (the title before it plays no music): the capture's first
# frame is placed on the wall clock by the earliest arrival of its blocks.
origin=$(awk '{ t = $2 - int($1 / 4) * 1e9 / 44100; if (NR == 1 || t < o) o = t } END { printf "%.0f", o }' \
  "$out/capture.raw.times")
from=$(awk -v o="$origin" '$2 == "Form2" { printf "%.3f", ($1 - o) / 1e9; exit }' "$out/frames.log")
python3 "$here/dropouts.py" "$out/capture.raw" --from "${from:-0}" --log "$out/sound.log" |
  tee "$out/dropouts.txt"
python3 "$here/effect_latency.py" "$out/capture.raw" "$out/sound.log" | tee "$out/latency.txt"
