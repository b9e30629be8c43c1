#!/usr/bin/env bash
# The game on a Wayland desktop with no X display at all: weston runs nested in a virtual X server
# (its x11 back end, drawing with the CPU) with a runtime folder of its own, and the game starts
# with DISPLAY unset. It shows the title, takes Space through the compositor (keys typed into
# weston's own X window reach the focused Wayland window), warns in its own box that there is no
# sound device, takes Return there and runs the first stage, then quits on Alt+F4 with exit
# status 0. Before that, the failures it can meet there say why in one line.
#   wayland.sh PROGRAM_FOLDER
set -u
bin=$1
work=$(mktemp -d)
fail() {
  echo "wayland: $*" >&2
  [ -n "${compositor_window:-}" ] && import -window "$compositor_window" "$work/weston.png" 2>/dev/null &&
    echo "wayland: the compositor's screen is in $work/weston.png" >&2
  [ -n "${game:-}" ] && kill -9 -- "-$game" 2>/dev/null
  [ -n "${weston:-}" ] && kill "$weston" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server 170 1024x768

runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --no-config --backend=x11-backend.so --use-pixman \
  --socket=bellfire --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
compositor_window=""
for _ in $(seq 100); do
  compositor_window=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
  [ -S "$runtime/bellfire" ] && [ -n "$compositor_window" ] && break
  kill -0 "$weston" 2>/dev/null || fail "weston did not start: $(tail -n 5 "$work/weston.log")"
  sleep 0.1
done
[ -S "$runtime/bellfire" ] && [ -n "$compositor_window" ] || fail "weston did not open its display"

# run_game VARIABLE=VALUE...: the game on the compositor, no X display in its environment.
run_game() {
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bellfire SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 "$@" "$bin/bellfire"
}

# Failures: one line that says why, never an empty reason, and exit status 1.
while IFS='|' read -r settings expected; do
  setting=${settings% }
  # shellcheck disable=SC2086
  out=$(run_game $settings timeout 20 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "with $setting the exit status was $status"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "with $setting, not one line: $out"
  case "$out" in
    *"$expected"*) ;;
    *) fail "with $setting: '$out' does not say '$expected'" ;;
  esac
  case "$out" in *": ") fail "with $setting an empty reason: '$out'" ;; esac
done <<'CASES'
WAYLAND_DISPLAY=bellfire-none |cannot open a display: the Wayland display bellfire-none does not answer
WAYLAND_DISPLAY=bellfire-none SDL_VIDEODRIVER=wayland |cannot open a display: wayland not available
CASES

# wait_frame FORM SOURCE WHAT: waits (up to 30 s) for a frame of FORM shown from SOURCE (pump,
# clock or show) in the frame log.
wait_frame() {
  for _ in $(seq 300); do
    grep -q " $1 $2\$" "$work/frames" 2>/dev/null && return 0
    kill -0 "$game" 2>/dev/null || fail "$3: the game ended ($(cat "$work/errors"))"
    sleep 0.1
  done
  fail "$3: no frame of $1 from $2 was shown"
}

run_game BELLFIRE_FRAME_LOG="$work/frames" setsid 2>"$work/errors" &
game=$!
# The title loop runs once the speed measurement is over.
wait_frame Form1 pump "the title"
# give_keyboard: the game's window gets the keyboard, as a player gives it: a click into it
# (weston places a new window where it fits whole, so the game's covers the middle of the screen,
# away from its quit button), and weston's own window gets the X server's keyboard.
give_keyboard() {
  xdotool mousemove 512 400 click 1
  xdotool windowfocus "$compositor_window"
}
# Space, again until the title goes (the window's fill alone shown) or the first stage shows: a
# new window gets the keyboard a moment after it first shows. A Space that reaches the sound
# warning box closes it, as Return does.
left=""
for _ in $(seq 30); do
  give_keyboard
  xdotool keydown space
  sleep 0.3
  xdotool keyup space
  for _ in $(seq 10); do
    grep -q -e " - show\$" -e " Form2 " "$work/frames" && { left=yes; break 2; }
    kill -0 "$game" 2>/dev/null || fail "Space on the title: the game ended ($(cat "$work/errors"))"
    sleep 0.1
  done
done
[ -n "$left" ] || fail "Space on the title: the title did not go"
# No sound device: the first stage warns in the game's own box, a Wayland window of its own that
# takes the keys while it is up; Return closes it. Until the stage runs, Return again (in the
# stage it changes nothing).
stage=""
for _ in $(seq 30); do
  xdotool key Return
  for _ in $(seq 10); do
    grep -q " Form2 pump\$" "$work/frames" && { stage=yes; break 2; }
    kill -0 "$game" 2>/dev/null || fail "the sound warning: the game ended ($(cat "$work/errors"))"
    sleep 0.1
  done
done
[ -n "$stage" ] || fail "Space on the title and Return on the sound warning: the first stage did not run"
# Weston gives the keyboard back to no window when the box goes. Alt+F4, again until the game
# has the keyboard and ends.
for _ in $(seq 20); do
  give_keyboard
  xdotool key alt+F4
  for _ in $(seq 10); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$game" 2>/dev/null && fail "Alt+F4 did not end the game"
wait "$game"
status=$?
game=""
[ "$status" -eq 0 ] || fail "exit status $status after Alt+F4 ($(cat "$work/errors"))"

kill "$weston" 2>/dev/null
wait "$weston" 2>/dev/null
stop_x_server
rm -rf "$work"
echo "wayland: ok"
