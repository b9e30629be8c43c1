#!/usr/bin/env bash
# The real program in a virtual X server: it starts, shows the title, takes Space, warns in a box
# that there is no sound device (SDL's box, then the game's own), shows the first stage and ends
# through its quit button; on a desktop without the X core fonts the game's own box stands in for
# SDL's. Also: without a display it says so in one line and exits with 1.
set -u
bin=$1
fail() { echo "smoke: $*" >&2; [ -n "${game:-}" ] && kill -9 -- "-$game" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; exit 1; }

# No display: none named, the X driver asked for by name, and a display with no server behind it.
silent=77
while [ -e /tmp/.X11-unix/X$silent ] || [ -e /tmp/.X$silent-lock ]; do silent=$((silent + 1)); done
for case in "" "SDL_VIDEODRIVER=x11" "DISPLAY=:$silent"; do
  # `timeout`: a game that runs on without a window is the fault this catches. The session bus
  # library, asked through the named display, keeps memory to the end (as the display's own do).
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $case XDG_CONFIG_HOME=/nonexistent \
    ASAN_OPTIONS=detect_leaks=0 timeout 10 "$bin/bellfire" 2>&1 >/dev/null)
  status=$?
  what="without a display${case:+ ($case)}"
  [ "$status" -eq 1 ] || fail "$what the exit status was $status"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: not one line: $out"
  case "$out" in *"cannot open a display"*) ;; *) fail "$what: $out" ;; esac
done

. "$(dirname "$0")/x_server.sh"
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }

# One game up to the first stage and out again. $1: the box expected (sdl, or own: the game's
# own); $2: BELLFIRE_MESSAGE_BOX; $3: how the box is closed (Return, space, or click on OK).
play() {
  local kind=$1 close=$3
  BELLFIRE_MESSAGE_BOX=$2 start_game "$bin"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 513 ] || fail "window is ${WIDTH}x${HEIGHT}"
  local gx=$X gy=$Y
  # The status strip below the title picture has the window's fill colour at its left.
  [ "$(pixel $((gx + 10)) $((gy + 500)))" = "#00C0C0" ] || fail "title status strip is $(pixel $((gx + 10)) $((gy + 500)))"

  xdotool mousemove --window "$window" 300 200
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # Released through the server (not sent to the window, which may have lost the focus to the box
  # by then): a key the server still holds down comes back as a fresh press when the focus moves.
  xdotool keydown --window "$window" space; sleep 0.3; xdotool keyup space
  # No sound card here: the first stage warns once that it has no sound device.
  close_sound_warning "$kind" "$close"
  local stage=""
  for _ in $(seq 100); do
    # The first stage's energy bar is bright red at (390, 495).
    [ "$(pixel $((gx + 390)) $((gy + 495)))" = "#FF0000" ] && { stage=yes; break; }
    sleep 0.1
  done
  [ -n "$stage" ] || fail "the first stage did not appear after the $kind box (energy bar pixel $(pixel $((gx + 390)) $((gy + 495))))"
  quit_by_button $((gx + 582)) $((gy + 20)) "the first stage after the $kind box"
}

start_x_server 90 1024x768
play sdl "" Return
play own own click
stop_x_server
# A desktop without the X core fonts SDL's box draws with: the game's own box stands in.
start_x_server 90 1024x768 -fp built-ins
play own "" space
stop_x_server
echo "smoke: ok"
