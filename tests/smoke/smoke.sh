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

. "$(dirname "$0")/x_server.sh"
start_x_server 90 1024x768
start_game "$bin"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 513 ] || fail "window is ${WIDTH}x${HEIGHT}"
pixel() { import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
# The status strip below the title picture has the window's fill colour at its left.
[ "$(pixel 10 500)" = "#00C0C0" ] || fail "title status strip is $(pixel 10 500)"

xdotool mousemove --window "$window" 300 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown --window "$window" space; sleep 0.3; xdotool keyup --window "$window" space
# No sound card here: the first stage warns once that it has no sound device.
close_sound_warning
stage=""
for _ in $(seq 100); do
  # The first stage's energy bar is bright red at (390, 495).
  [ "$(pixel 390 495)" = "#FF0000" ] && { stage=yes; break; }
  sleep 0.1
done
[ -n "$stage" ] || fail "the first stage did not appear (energy bar pixel $(pixel 390 495))"

eval "$(xdotool getwindowgeometry --shell "$window")"
quit_by_button $((X + 582)) $((Y + 20)) "the first stage"
kill "$xvfb" 2>/dev/null
echo "smoke: ok"
