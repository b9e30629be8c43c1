#!/usr/bin/env bash
# Pausing and the replay's end in the real window, under a virtual X server:
#  - P in a stage: no frame runs while paused (BELLFIRE_FRAME_LOG), the window shows the notice,
#    the keys of the pause reach neither the game nor its recording, a key let go in the pause is
#    let go when the game goes on, and the recording replays headless with every summary matching;
#  - a click on the quit button during the fly-in, right after the no-sound box gave the window
#    the focus back, quits there and then, and the recording replays;
#  - a window replay that desyncs stops in a box and ends with status 1 when it is closed;
#  - under a window manager, another window taking the focus pauses the title; with the focus
#    back it waits for a key, which only goes on; the quit button quits a paused game.
#   pause_smoke.sh PROGRAM_FOLDER RESEAL_PROGRAM
# SMOKE_FIRST_DISPLAY=N: the first display number tried (default 192).
set -u
bin=$1
reseal=$2
work=$(mktemp -d)
fail() {
  echo "pause smoke: $*" >&2
  [ -n "${game:-}" ] && kill -- -"$game" 2>/dev/null
  [ -n "${other:-}" ] && kill "$other" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server "${SMOKE_FIRST_DISPLAY:-192}" 1024x768

frames=$work/frames.log
export BELLFIRE_FRAME_LOG=$frames

# Lines of the frame log so far.
logged() { if [ -e "$frames" ]; then wc -l <"$frames"; else echo 0; fi; }

# wait_for_frame PATTERN FROM: waits for a line of the frame log after line FROM that matches.
wait_for_frame() {
  for _ in $(seq 300); do
    tail -n +$(($2 + 1)) "$frames" 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "no frame '$1' after line $2 of the frame log"
}

# paused_since FROM WHAT: since the first paused picture after line FROM the window showed nothing
# else.
paused_since() {
  local ran
  ran=$(awk -v from="$1" 'NR > from && / pause$/ { paused = 1 } paused && !/ pause$/' "$frames" |
    head -n 3)
  [ -z "$ran" ] || fail "$2: frames ran while paused: $ran"
}

# Waits for the game to end by itself with exit status $1.
ends_with() {
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "$2: the game did not end"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}

quit() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  quit_by_button $((X + 582)) $((Y + 20)) "$1"
}

key() { xdotool key --window "$window" "$@"; }

# The notice: the light box in the middle of the window, over a black playfield or the title.
notice_shown() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "1x120+$((X + 300))+$((Y + 196))" -depth 8 txt:- | grep -q '#F0F0F0'
}

# ---- P in a stage ----
start_game "$bin" --record "$work/paused.txt"
xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
key space
close_sound_warning
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_frame "Form2 pump" 0  # past the fly-in
xdotool keydown --window "$window" Left
sleep 0.3
at=$(logged)
key p
wait_for_frame " pause$" "$at"
xdotool keyup --window "$window" Left  # let go in the pause
key space                               # pressed in the pause: for nobody
key z
notice_shown || fail "no PAUSED notice over the paused stage"
import -window root "$work/paused.png"
sleep 2  # the pause lasts; the clock would have run two seconds of frames meanwhile
paused_since "$at" "P in a stage"
now=$(logged)
key p
wait_for_frame "Form2 pump" "$now"
notice_shown && fail "the notice stayed after the pause"
sleep 1
quit "a game with a pause"

recording=$work/paused.txt
grep -Eq '^(down|up) [0-9]+ (80|19|27)$' "$recording" && fail "a pause key reached the recording"
stage=$(sed -n '/^screen Form2$/,$p' "$recording")
echo "$stage" | grep -Eq '^down ([2-9]|[1-9][0-9]+) (32|90)$' &&
  fail "a key pressed in the pause reached the game"
echo "$stage" | grep -Eq '^down [0-9]+ 37$' || fail "the recording has no Left in the stage"
echo "$stage" | grep -Eq '^up [0-9]+ 37$' || fail "Left, let go in the pause, was never let go"
"$bin/bellfire-sim" --replay "$recording" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "the headless replay of the paused game failed: $(cat "$work/replay.err")"

# ---- a click during the fly-in, just after the no-sound box ----
start_game "$bin" --record "$work/click.txt"
xdotool windowfocus --sync "$window" 2>/dev/null || true
key space
close_sound_warning
# The window gets the focus back, as a window manager gives it after a box.
xdotool windowfocus --sync "$window" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 582)) $((Y + 20)) click 1
ends_with 0 "a click during the fly-in"
# The fly-in shows each of its 241 steps.
[ "$(grep -c ' Form2 clock$' "$frames")" -lt 200 ] ||
  fail "the click during the fly-in quit only at the fly-in's end"
"$bin/bellfire-sim" --replay "$work/click.txt" >/dev/null 2>"$work/replay.err" ||
  fail "the headless replay of a click in the fly-in failed: $(cat "$work/replay.err")"

# ---- a replay that desyncs ----
seed=$(grep -m 1 '^seed ' "$recording" | cut -d' ' -f2)
sed "s/^seed $seed\$/seed $((seed + 1))/" "$recording" >"$work/desync.txt"
"$reseal" "$work/desync.txt" || fail "cannot reseal the changed recording"
start_game "$bin" --replay "$work/desync.txt" 2>"$work/desync.err"
close_sound_warning
xdotool windowfocus --sync "$window" 2>/dev/null || true
box=""
for _ in $(seq 200); do
  box=$(xwininfo -root -children 2>/dev/null | awk '/"Bellfire replay"/ {print $1}' | head -n 1)
  shown "$box" && break
  box=""
  sleep 0.1
done
[ -n "$box" ] || fail "no box about the desync"
kill -0 "$game" 2>/dev/null || fail "the desynced replay ended before its box was closed"
at=$(logged)
sleep 1
[ "$(logged)" -eq "$at" ] || fail "the desynced replay ran on behind its box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
ends_with 1 "the desynced replay"
grep -q 'desync at Form2 frame 60: ' "$work/desync.err" ||
  fail "the desync is not named on standard error: $(cat "$work/desync.err")"

# ---- the focus taken by another window, under a window manager ----
if ! command -v evilwm >/dev/null; then
  kill "$xvfb" 2>/dev/null
  echo "pause smoke: ok without a window manager to test losing the focus ($(cat "$work/replay.out"))"
  rm -rf "$work"
  exit 0
fi
evilwm -fn fixed >/dev/null 2>&1 &
wm=$!
sleep 0.5
kill -0 "$wm" 2>/dev/null || fail "the window manager did not start"
start_game "$bin" --record "$work/focus.txt"
xdotool mousemove --window "$window" 300 200
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
at=$(logged)
xmessage -geometry +0+0 "another window" &
other=$!
for _ in $(seq 100); do
  otherWindow=$(xdotool search --classname '^xmessage$' 2>/dev/null | tail -n 1)
  [ -n "$otherWindow" ] && break
  sleep 0.1
done
[ -n "$otherWindow" ] || fail "the other window did not appear"
sleep 0.5
xdotool windowfocus --sync "$otherWindow"
wait_for_frame "Form1 pause" "$at"
notice_shown || fail "no PAUSED notice over the title after the focus went"
xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window"
sleep 1  # the focus is back, the game still waits
paused_since "$at" "the focus back, no key yet"
now=$(logged)
key Down  # goes on, and is only that
wait_for_frame "Form1 pump" "$now"
notice_shown && fail "the notice stayed after the focus pause"
key Down  # music off
sleep 0.5
now=$(logged)
key p
wait_for_frame "Form1 pause" "$now"
quit "the quit button of a paused title"
[ "$(sed -n '/^screen Form1$/,$p' "$work/focus.txt" | grep -Ec '^down [0-9]+ 40$')" -eq 1 ] ||
  fail "the key that went on after the focus pause reached the game (or the next one did not)"
"$bin/bellfire-sim" --replay "$work/focus.txt" >/dev/null 2>"$work/replay.err" ||
  fail "the headless replay of the focus pause failed: $(cat "$work/replay.err")"
kill "$other" 2>/dev/null
other=""

kill "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
echo "pause smoke: ok ($(cat "$work/replay.out"))"
rm -rf "$work"
