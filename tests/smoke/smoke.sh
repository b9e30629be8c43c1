#!/usr/bin/env bash
# The real program in a virtual X server: it starts, shows the title, takes Space, shows the first
# stage and ends through its quit button. Also: without a display it says so and exits with 1.
set -u
bin=$1
fail() { echo "smoke: $*" >&2; [ -n "${game:-}" ] && kill "$game" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; exit 1; }

# No display at all.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$bin/bellfire" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the exit status was $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display: more than one line: $out"

# BELLFIRE_SMOKE_DISPLAYS=FIRST-LAST: the X display numbers it may take (the first free one).
range=${BELLFIRE_SMOKE_DISPLAYS:-90-140}
display=""
for n in $(seq "${range%-*}" "${range#*-}"); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
[ -n "$display" ] || fail "no free display number in $range"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

# The display's own libraries (some loaded and unloaded by name) keep memory to the end, so the
# leak check is left to the tests of our own code.
ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$bin/bellfire" &
game=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$game" 2>/dev/null | tail -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 2  # the speed measurement plays one second of sound first

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 513 ] || fail "window is ${WIDTH}x${HEIGHT}"
pixel() { import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
# The status strip below the title picture has the window's fill colour at its left.
[ "$(pixel 10 500)" = "#00C0C0" ] || fail "title status strip is $(pixel 10 500)"

xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown --window "$window" space; sleep 0.3; xdotool keyup --window "$window" space
# No sound card here: the first stage warns once that it has no sound device.
box=""
for _ in $(seq 50); do
  box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no warning box about the missing sound device"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
stage=""
for _ in $(seq 100); do
  # The first stage's energy bar is bright red at (390, 495).
  [ "$(pixel 390 495)" = "#FF0000" ] && { stage=yes; break; }
  sleep 0.1
done
[ -n "$stage" ] || fail "the first stage did not appear (energy bar pixel $(pixel 390 495))"

xdotool mousemove --window "$window" 582 20 click 1
for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "the quit button did not end the program"
wait "$game"
status=$?
game=""
kill "$xvfb" 2>/dev/null
[ "$status" -eq 0 ] || fail "exit status $status after the quit button"
echo "smoke: ok"
