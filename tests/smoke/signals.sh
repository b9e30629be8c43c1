#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real program wherever it is, with its recording finished:
# on the title (handed to the screen as the window's closing, so the recording replays), during
# the speed measurement of a long sound (which pumps no events), and while the box about the
# missing sound device is open at a stage's start (SDL's box, shown from a helper process, and the
# game's own). The helper never outlives the game, not even one killed outright. A lost display
# finishes the recording too. Each step waits for what it looks for (a window, a line of the
# frame log, the program's end); the test's own time limit is the only clock.
#   signals.sh PROGRAM_FOLDER
set -u
bin=$1
work=$(mktemp -d)
fail() {
  echo "signals: $*" >&2
  [ -n "${game:-}" ] && kill -9 "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "${lost:-}" ] && kill "$lost" 2>/dev/null
  rm -rf "$work"
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server 150 1024x768

# A program folder of its own whose "Get.wav" lasts 88 s (8-bit mono at 11025 Hz): the title
# measures the speed for all of that time.
slow=$work/slow
mkdir -p "$slow"
for entry in "$bin"/*; do
  name=$(basename "$entry")
  case "$name" in bellfire) cp "$entry" "$slow/" ;; bellfire*|test_*) ;; *) cp -r "$entry" "$slow/" ;; esac
done
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
samples=$((88 * 11025))
{
  printf 'RIFF'; le32 $((36 + samples)); printf 'WAVEfmt '; le32 16
  printf '\x01\x00\x01\x00'; le32 11025; le32 11025; printf '\x01\x00\x08\x00'
  printf 'data'; le32 "$samples"
  head -c "$samples" /dev/zero | tr '\0' '\200'
} >"$slow/Get.wav"

# What the test is waiting for, on standard error (shown when the test fails or times out).
step() { echo "signals: $*" >&2; }

# launch FOLDER NAME [ENV...]: starts the game of FOLDER recording to $work/NAME.txt and logging its
# shown frames to $work/NAME.log; waits for its window.
launch() {
  local folder=$1 name=$2
  shift 2
  step "$name: starting the game, waiting for its window"
  rm -f "$work/$name.txt" "$work/$name.log"
  env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy BELLFIRE_FRAME_LOG="$work/$name.log" "$@" \
    "$folder/bellfire" --record "$work/$name.txt" 2>"$work/$name.err" &
  game=$!
  until [ -n "$(xdotool search --pid "$game" 2>/dev/null)" ]; do
    kill -0 "$game" 2>/dev/null || fail "$name: the game ended before its window showed"
    sleep 0.05
  done
  window=$(xdotool search --pid "$game" | tail -n 1)
}

# until_title_pumps NAME: the speed measurement is over, the title's loop pumps its events. X
# (slower) held from the start reaches the title at its first pump, whose speed bar is then shown
# by a pump; let go after that.
until_title_pumps() {
  step "$1: X held, waiting for the title's loop to show the speed bar"
  xdotool keydown --window "$window" x
  until grep -q " Form1 pump" "$work/$1.log" 2>/dev/null; do
    kill -0 "$game" 2>/dev/null || fail "$1: the game ended on the title"
    sleep 0.05
  done
  xdotool keyup --window "$window" x
}

# open_box NAME: Space on the title; waits for the warning box of the first stage's start and
# sets box.
open_box() {
  until_title_pumps "$1"
  step "$1: Space held, waiting for the box"
  # Held, never let go (the game ends with it held): a press and a release that reach the title in
  # one pump of its loop are no press to it.
  xdotool keydown --window "$window" space
  box=""
  until [ -n "$box" ] && shown "$box"; do
    kill -0 "$game" 2>/dev/null || fail "$1: the game ended before its box showed"
    box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1}' | head -n 1)
    sleep 0.05
  done
}

# alive PID: the process runs (a zombie that nobody reaps has ended).
alive() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [ -n "$state" ] && [ "${state#Z}" = "$state" ]; }

# ended NAME SIGNAL STATUS: waits for the game's end; checks its status and that its recording
# is finished, replays it when the screen took the quit.
ended() {
  local name=$1 signal=$2 expected=$3 status
  step "$name: SIG$signal sent, waiting for the end"
  wait "$game"
  status=$?
  game=""
  [ "$status" -eq "$expected" ] || fail "$name: exit status $status after SIG$signal, not $expected: $(cat "$work/$name.err")"
  tail -n 1 "$work/$name.txt" | grep -q '^end [0-9]* [0-9a-f]\{16\}$' ||
    fail "$name: the recording is not finished: $(tail -n 2 "$work/$name.txt" | cut -c 1-80)"
}

# On the title: the quit reaches the screen as the window's closing; the recording replays.
for signal in TERM INT HUP; do
  name=title-$signal
  launch "$bin" "$name"
  until_title_pumps "$name"
  kill -"$signal" "$game"
  ended "$name" "$signal" $((128 + $(kill -l "$signal")))
  grep -q '^final [0-9]* end ' "$work/$name.txt" || fail "$name: the program did not end as by its quit button"
  "$bin/bellfire-sim" --replay "$work/$name.txt" >/dev/null 2>"$work/$name.replay" ||
    fail "$name: the recording does not replay: $(cat "$work/$name.replay")"
done

# During the speed measurement, which pumps no events: ended where it is, at the title's frame 0.
launch "$slow" measuring
kill -TERM "$game"
ended measuring TERM 143
grep -q '^final 0 stop ' "$work/measuring.txt" || fail "measuring: not ended in the measurement"
# Its replay ends where the recording does, in the measurement, in the simulator and in the window.
"$bin/bellfire-sim" --replay "$work/measuring.txt" >/dev/null 2>"$work/measuring.replay" ||
  fail "measuring: the recording does not replay: $(cat "$work/measuring.replay")"
step "measuring: replayed in the window, waiting for its end"
env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$bin/bellfire" --replay "$work/measuring.txt" \
  2>"$work/measuring.window" || fail "measuring: the window's replay ended with $?: $(cat "$work/measuring.window")"

# A box open at the stage's start: SDL's (from a helper process) and the game's own.
for kind in sdl own; do
  name=box-$kind
  if [ "$kind" = own ]; then launch "$bin" "$name" BELLFIRE_MESSAGE_BOX=own; else launch "$bin" "$name"; fi
  open_box "$name"
  helpers=$(ps -o pid= --ppid "$game")
  [ "$kind" = own ] || [ -n "$helpers" ] || fail "$name: SDL's box has no helper process"
  kill -HUP "$game"
  ended "$name" HUP 129
  # The box goes with its process (the display server closes the windows of a client that left).
  while shown "$box"; do sleep 0.05; done
  for helper in $helpers; do alive "$helper" && fail "$name: the box's helper $helper outlived the game"; done
  # Ended at the stage's start, where the game takes no quit: the replay ends there too.
  "$bin/bellfire-sim" --replay "$work/$name.txt" >/dev/null 2>"$work/$name.replay" ||
    fail "$name: the recording does not replay: $(cat "$work/$name.replay")"
done

# The game killed outright while SDL's box is open: its helper goes with it.
launch "$bin" killed
open_box killed
helpers=$(ps -o pid= --ppid "$game")
[ -n "$helpers" ] || fail "killed: SDL's box has no helper process"
kill -KILL "$game"
wait "$game" 2>/dev/null
game=""
for helper in $helpers; do
  while alive "$helper"; do sleep 0.05; done
done
while shown "$box"; do sleep 0.05; done

# The display lost: the recording is finished as the program goes.
first=$xvfb
xvfb=""
start_x_server 150 1024x768
lost=$xvfb
xvfb=$first
launch "$bin" lost
until_title_pumps lost
kill "$lost"
wait "$lost" 2>/dev/null
lost=""
wait "$game"
game=""
tail -n 1 "$work/lost.txt" | grep -q '^end [0-9]* [0-9a-f]\{16\}$' ||
  fail "lost: the recording is not finished: $(tail -n 2 "$work/lost.txt" | cut -c 1-80)"
"$bin/bellfire-sim" --replay "$work/lost.txt" >/dev/null 2>"$work/lost.replay" ||
  fail "lost: the recording does not replay: $(cat "$work/lost.replay")"

stop_x_server
rm -rf "$work"
echo "signals: every end finished its recording"
