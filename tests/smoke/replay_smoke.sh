#!/usr/bin/env bash
# A game recorded in the real window replays headless without a desync: under a virtual X server
# the program records the title, Space, a few moves and shots in the first stage and the quit
# button; the simulator then replays the recording and checks every summary. Last, the recording
# is played back in the window, where it ends through its recorded quit button.
#   replay_smoke.sh PROGRAM_FOLDER
# SMOKE_DISPLAYS="FIRST LAST" chooses the range of display numbers tried (default 150 199).
set -u
bin=$1
work=$(mktemp -d)
fail() {
  echo "replay smoke: $*" >&2
  [ -f "$work/game.err" ] && cat "$work/game.err" >&2
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
  exit 1
}

read -r first last <<<"${SMOKE_DISPLAYS:-150 199}"
display=""
for n in $(seq "$first" "$last"); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
[ -n "$display" ] || fail "no free display number in $first..$last"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy

# Starts the game with the given options and waits for its window.
start() {
  "$bin/bellfire" "$@" 2>"$work/game.err" &
  game=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$game" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
}

# Without a sound device each stage warns once in a box; it is closed as a player would.
close_warning() {
  local box=""
  for _ in $(seq 100); do
    box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no warning box about the missing sound device"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Waits for the game to end; its exit status must be 0.
finish() {
  for _ in $(seq "${1:-100}"); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "the game did not end"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}

hold() {  # KEY SECONDS
  xdotool keydown --window "$window" "$1"
  sleep "$2"
  xdotool keyup --window "$window" "$1"
}

start --record "$work/game.txt"
sleep 2  # the speed measurement plays one second of sound first
xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
hold space 0.3
close_warning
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
xdotool mousemove --window "$window" 582 20 click 1
finish

recording=$work/game.txt
grep -q '^screen Form2$' "$recording" || fail "the recording never reached the first stage"
grep -q '^click ' "$recording" || fail "the recording has no quit button"
[ "$(grep -c '^down ' "$recording")" -ge 5 ] || fail "the recording has too few key presses"
"$bin/bellfire-sim" --replay "$recording" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "the headless replay failed: $(cat "$work/replay.err")"

# Played back in the window: the recorded keys, then the recorded quit button. The player's keys
# are ignored (they would make the game differ from the recording).
start --replay "$recording"
close_warning
sleep 3.5
hold Right 1.5
hold space 0.5
finish 300
grep -q desync "$work/game.err" && fail "the replay in the window went wrong"

# The quit button still quits a replay before its end.
start --replay "$recording"
close_warning
sleep 1
xdotool mousemove --window "$window" 582 20 click 1
finish

kill "$xvfb" 2>/dev/null
echo "replay smoke: ok ($(wc -c <"$recording") bytes, $(cat "$work/replay.out"))"
rm -rf "$work"
