#!/usr/bin/env bash
# A game recorded in the real window replays headless without a desync: under a virtual X server
# the program records the title, Space, a few moves and shots in the first stage and the quit
# button; the simulator then replays the recording and checks every summary. Last, the recording
# is played back in the window, where it ends through its recorded quit button.
#   replay_smoke.sh PROGRAM_FOLDER
# SMOKE_FIRST_DISPLAY=N: the first display number tried (default 192).
set -u
bin=$1
work=$(mktemp -d)
fail() {
  echo "replay smoke: $*" >&2
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server "${SMOKE_FIRST_DISPLAY:-192}" 1024x768

# Waits for the game to end by itself; its exit status must be 0.
finish() {
  for _ in $(seq "$1"); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "the game did not end"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# The warning box closed, the game's window has the keys again.
back_from_warning() {
  close_sound_warning
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

quit() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  quit_by_button $((X + 582)) $((Y + 20)) "$1"
}

hold() {  # KEY SECONDS
  xdotool keydown --window "$window" "$1"
  sleep "$2"
  xdotool keyup --window "$window" "$1"
}

start_game "$bin" --record "$work/game.txt"
xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
hold space 0.3
back_from_warning
sleep 3  # the ship flies in; keys pressed meanwhile come in the first frame
hold Left 0.5
hold space 0.4
hold Right 0.8
xdotool keydown --window "$window" space
hold Up 0.3
xdotool keyup --window "$window" space
hold Down 0.3
hold Left 0.6
sleep 1
quit "recording"

recording=$work/game.txt
grep -q '^screen Form2$' "$recording" || fail "the recording never reached the first stage"
grep -q '^click ' "$recording" || fail "the recording has no quit button"
[ "$(grep -c '^down ' "$recording")" -ge 5 ] || fail "the recording has too few key presses"
"$bin/bellfire-sim" --replay "$recording" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "the headless replay failed: $(cat "$work/replay.err")"

# Played back in the window: the recorded keys, then the recorded quit button. The player's keys
# are ignored (they would make the game differ from the recording).
start_game "$bin" --replay "$recording"
back_from_warning
sleep 3.5
hold Right 1.5
hold space 0.5
finish 300  # a desync would end with exit status 1 (or not at all)

# The quit button still quits a replay before its end.
start_game "$bin" --replay "$recording"
back_from_warning
sleep 4  # past the fly-in (a click in it would quit at its end)
quit "replay stopped early"

kill "$xvfb" 2>/dev/null
echo "replay smoke: ok ($(wc -c <"$recording") bytes, $(cat "$work/replay.out"))"
rm -rf "$work"
