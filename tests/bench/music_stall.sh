#!/usr/bin/env bash
# How the game answers while a piece of music is hard to play: a stage is started with MUSIC as
# its stage music (for example one made by dense_midi.py), then P is pressed and the time until
# the paused picture is shown is taken, then the game is paused again and SIGTERM is sent, and
# the time until the process has ended is taken. Also the peak resident memory. Needs a sound
# server for the game (PULSE_SERVER, or a running PulseAudio with a null sink). Run by hand:
#
#   tests/bench/music_stall.sh MUSIC [--bin DIR] [--display :N]
#
# The program's folder is copied to a temporary one, with MUSIC as its Music1.mid.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 MUSIC [--bin DIR] [--display :N]" >&2; exit 2; }
music=$1
shift
bin=$root/build/bin
display=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    *) echo "usage: $0 MUSIC [--bin DIR] [--display :N]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
game=""
xvfb=""
cleanup() {
  [ -n "$game" ] && kill -9 "$game" 2>/dev/null
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "music_stall: $*" >&2; exit 1; }

# The game and what it reads, without the tests.
mkdir "$work/bin"
for f in "$bin"/*; do
  case "${f##*/}" in test_*|bench_*|bellfire-sim|bellfire_soak|reseal_recording) continue ;; esac
  cp -r "$f" "$work/bin/"
done
cp "$music" "$work/bin/Music1.mid"

# shellcheck source=../smoke/x_server.sh
. "$here/../smoke/x_server.sh"
[ -n "$display" ] && BELLFIRE_SMOKE_DISPLAYS=${display#:}-${display#:}
start_x_server 200 1024x768

now_ns() { date +%s%N; }
log=$work/frames.log
XDG_CONFIG_HOME=/nonexistent BELLFIRE_FRAME_LOG=$log "$work/bin/bellfire" >"$work/out.txt" 2>&1 &
game=$!
wait_for_window "$game"
sleep 2
xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown --window "$window" space; sleep 0.1; xdotool keyup --window "$window" space
# The stage's first frames of play, after its fly-in (its music was started before that).
for _ in $(seq 600); do
  [ "$(grep -c ' Form2 pump' "$log" 2>/dev/null)" -gt 10 ] && break
  sleep 0.05
done
[ "$(grep -c ' Form2 pump' "$log")" -gt 10 ] || fail "the stage did not start"
sleep 1

paused() { grep -c ' pause$' "$log" 2>/dev/null; }
# P until the paused picture is shown.
before=$(paused)
asked=$(now_ns)
xdotool key --window "$window" p
for _ in $(seq 2000); do [ "$(paused)" -gt "$before" ] && break; sleep 0.005; done
shown=$(awk -v n="$before" '$3 == "pause" && ++seen > n { print $1; exit }' "$log")
[ -n "$shown" ] || fail "no paused picture within 10 s"
echo "P: paused picture $(( (shown - asked) / 1000000 )) ms after the key"
# Going on, and the same again.
xdotool key --window "$window" p
sleep 2
rss=$(awk '$1 == "VmHWM:" { print $2 }' /proc/"$game"/status)
asked=$(now_ns)
kill -TERM "$game"
while kill -0 "$game" 2>/dev/null; do
  [ $(( $(now_ns) - asked )) -gt 30000000000 ] && fail "SIGTERM did not end the game in 30 s"
  sleep 0.005
done
ended=$(now_ns)
wait "$game" 2>/dev/null
echo "SIGTERM: ended $(( (ended - asked) / 1000000 )) ms after the signal (exit status $?)"
game=""
echo "peak resident memory: $(( rss / 1024 )) MB"
