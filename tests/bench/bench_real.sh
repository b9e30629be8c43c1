#!/usr/bin/env bash
# The real game under a virtual X server without a GPU: start-up, the title, and 60 s of stage 1
# played from a key script. Prints the CPU of the whole process and of each thread, the frames shown
# per second and the share of intervals over 25 ms, resident memory, and the time from launch to
# the first shown frame. A benchmark, run by hand (not part of the test suite):
#
#   tests/bench/bench_real.sh [--bin DIR] [--display :N] [--load N] [--seconds S]
#                             [--title-seconds S] [--keys FILE] [--music-off]
#
#   --bin      the program's folder (default build/bin: build it as Release first)
#   --display  the X display to start Xvfb on (default: the first free one from :200 up)
#   --load     start N busy processes beside the game for the whole run (default 0)
#   --seconds  how long the stage is played (default 60)
#   --title-seconds  how long the idle title is measured (default 60)
#   --keys     the key script: lines "SECONDS down|up KEY" (xdotool key names), times from the
#              start of play (default tests/bench/stage1.keys: moving about and firing about 6
#              shots a second, as a player does, and Enter to continue at once after a game
#              over; repeated to fill the time)
#   --music-off  choose BGM OFF on the title before starting (effects alone)
#
# Sound: the game uses whatever sound server the environment offers (PULSE_SERVER, a running
# PulseAudio...). Without one it shows its no-sound warning, which the script closes with Enter.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$root/build/bin
display=""
load=0
seconds=60
title_seconds=60
keys=$here/stage1.keys
music=on
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --title-seconds) title_seconds=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --music-off) music=off; shift ;;
    *) echo "usage: $0 [--bin DIR] [--display :N] [--load N] [--seconds S] [--title-seconds S]" \
            "[--keys FILE] [--music-off]" >&2
       exit 2 ;;
  esac
done
for tool in Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 2; }
done
[ -x "$bin/bellfire" ] || { echo "bench: no $bin/bellfire" >&2; exit 2; }

work=$(mktemp -d)
busy=()
game=""
xvfb=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "bench: $*" >&2; exit 1; }

# shellcheck source=../smoke/x_server.sh
. "$here/../smoke/x_server.sh"
[ -n "$display" ] && BELLFIRE_SMOKE_DISPLAYS=${display#:}-${display#:}
start_x_server 200 1024x768

for _ in $(seq "$load"); do yes >/dev/null & busy+=($!); done

now_ns() { date +%s%N; }
# utime + stime of every thread, in clock ticks: "TID NAME TICKS" lines.
thread_ticks() {
  local t
  for t in /proc/"$game"/task/*; do
    [ -r "$t/stat" ] || continue
    # The name (field 2) may contain blanks: take the fields after its closing parenthesis.
    local stat rest
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    rest=${stat##*) }
    set -- $rest
    local name
    name=$(tr ' ' '_' <"$t/comm" 2>/dev/null)
    [ "${t##*/}" = "$game" ] && name="main($name)"
    printf '%s %s %s\n' "${t##*/}" "$name" $(( ${12} + ${13} ))
  done
}
status_kb() { awk -v k="$1:" '$1 == k {print $2}' /proc/"$game"/status; }
ticks=$(getconf CLK_TCK)

# CPU over a span: the whole process and each thread (threads named alike are summed).
report_cpu() {  # before-file after-file seconds label
  awk -v secs="$3" -v hz="$ticks" -v label="$4" '
    FNR == NR { before[$1] = $3; next }
    { d = $3 - (($1 in before) ? before[$1] : 0); cpu[$2] += d; n[$2]++; total += d; threads++ }
    END {
      printf "%s: CPU %.1f %% of one core (%d threads)\n", label, 100 * total / hz / secs, threads; fflush()
      for (name in cpu) printf "%.1f %s %d\n", 100 * cpu[name] / hz / secs, name, n[name] | "sort -g -r"
    }' "$1" "$2" | awk 'NR == 1 { print; next } { printf "  %-18s x%-3d %6.1f %%\n", $2, $3, $1 }'
}

log=${BENCH_FRAME_LOG:-$work/frames.log}
launched=$(now_ns)
BELLFIRE_FRAME_LOG=$log "$bin/bellfire" >"$work/out.txt" 2>&1 &
game=$!

wait_for_window "$game"

# The title: after the calibration second, doing nothing.
sleep 2
title_start=$(now_ns)
thread_ticks >"$work/title0"
sleep "$title_seconds"
thread_ticks >"$work/title1"
title_end=$(now_ns)
title_rss=$(status_kb VmRSS)
title_threads=$(ls /proc/"$game"/task | wc -l)

xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
if [ "$music" = off ]; then
  xdotool keydown --window "$window" Down; sleep 0.1; xdotool keyup --window "$window" Down; sleep 0.1
fi
xdotool keydown --window "$window" space; sleep 0.1; xdotool keyup --window "$window" space
# Without a sound device the stage warns in a box while it loads, before its fly-in: wait for the
# box until the fly-in shows its frames (looking for a sound device may take a while on a busy
# machine).
sound=yes
for _ in $(seq 200); do
  box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
  if [ -n "$box" ]; then
    sound=no
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" Return
    break
  fi
  [ "$(grep -c ' Form2 ' "$log" 2>/dev/null)" -gt 10 ] && break
  sleep 0.05
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Play starts with the stage's first event pump, after its fly-in.
for _ in $(seq 400); do
  grep -q ' Form2 pump$' "$log" 2>/dev/null && break
  sleep 0.02
done

# Play: the key script, repeated until the time is up.
play_start=$(now_ns)
thread_ticks >"$work/stage0"
end=$(( play_start + seconds * 1000000000 ))
while [ "$(now_ns)" -lt "$end" ]; do
  base=$(now_ns)
  while read -r at action key; do
    case "$at" in ''|'#'*) continue ;; esac
    due=$(awk -v b="$base" -v a="$at" 'BEGIN { printf "%d", b + a * 1e9 }')
    [ "$due" -ge "$end" ] && break
    wait_ns=$(( due - $(now_ns) ))
    [ "$wait_ns" -gt 0 ] && sleep "$(awk -v w="$wait_ns" 'BEGIN { printf "%.3f", w / 1e9 }')"
    xdotool "key$action" --window "$window" "$key" 2>/dev/null
  done <"$keys"
done
wait_ns=$(( end - $(now_ns) ))
[ "$wait_ns" -gt 0 ] && sleep "$(awk -v w="$wait_ns" 'BEGIN { printf "%.3f", w / 1e9 }')"
thread_ticks >"$work/stage1"
play_end=$(now_ns)
stage_rss=$(status_kb VmRSS)
stage_hwm=$(status_kb VmHWM)
for k in Up Down Left Right space; do xdotool keyup --window "$window" "$k" 2>/dev/null; done

# Quit through the button (the frame log is complete once the program has ended). A game lost
# during play may have gone back to the title and into a new stage, whose no-sound box is up.
box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
[ -n "$box" ] && xdotool key --window "$box" Return && sleep 0.5
xdotool mousemove --window "$window" 582 20 click 1
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then
  pkill -9 -P "$game" 2>/dev/null  # a message box of SDL runs in a child of its own
  kill -9 "$game"
  echo "bench: the quit button did not end the game" >&2
fi
wait "$game" 2>/dev/null
game=""

echo "bellfire benchmark: Xvfb 1024x768x24, $load busy processes, sound device: $sound"
echo
title_span=$(awk -v a="$title_start" -v b="$title_end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
report_cpu "$work/title0" "$work/title1" "$title_span" "title ($title_span s)"
echo "  resident $((title_rss / 1024)) MB, $title_threads threads"
echo
span=$(awk -v a="$play_start" -v b="$play_end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
report_cpu "$work/stage0" "$work/stage1" "$span" "stage 1 ($span s of play)"
echo "  resident $((stage_rss / 1024)) MB (VmRSS), peak $((stage_hwm / 1024)) MB (VmHWM)"
echo
awk -v launched="$launched" -v from="$play_start" -v to="$play_end" '
  NR == 1 { printf "first shown frame: %.0f ms after launch (%s, %s)\n", ($1 - launched) / 1e6, $2, $3 }
  # The fly-in: the stage 1 frames the clock showed before its first event pump.
  $2 == "Form2" && !pumped { if ($3 == "pump") pumped = 1; else flyin++ }
  # During play, the frames of each screen and the time it was shown: the intervals between two
  # of its frames in a row.
  $1 >= from && $1 <= to && $2 != "-" {
    frames[$2]++
    if ($2 == previous) {
      gap = ($1 - last) / 1e6
      shown[$2] += gap / 1e3
      if ($2 == "Form2") { gaps++; if (gap > 25) over++; if (gap > worst) worst = gap }
    }
    previous = $2
    last = $1
  }
  END {
    printf "stage 1 fly-in: %d frames shown\n", flyin
    printf "frames shown during play, by screen:"
    for (f in frames) printf " %s %d (%.1f s)", f, frames[f], shown[f]
    printf "\n"
    if (frames["Form1"] || frames["Form3"]) print "  (the play left stage 1: the figures below are of its own frames)"
    printf "stage 1 play: %.1f frames shown per second, %.2f %% of %d intervals over 25 ms (longest %.1f ms)\n",
           (shown["Form2"] > 0) ? (frames["Form2"] - 1) / shown["Form2"] : 0,
           gaps ? 100 * over / gaps : 0, gaps, worst
  }' "$log"
