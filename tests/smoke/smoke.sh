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
  # library, asked through the named display, keeps memory to the end (see below).
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $case ASAN_OPTIONS=detect_leaks=0 \
    timeout 10 "$bin/bellfire" 2>&1 >/dev/null)
  status=$?
  what="without a display${case:+ ($case)}"
  [ "$status" -eq 1 ] || fail "$what the exit status was $status"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: not one line: $out"
  case "$out" in *"cannot open a display"*) ;; *) fail "$what: $out" ;; esac
done

# BELLFIRE_SMOKE_DISPLAYS=FIRST-LAST: the X display numbers it may take (the first free one).
range=${BELLFIRE_SMOKE_DISPLAYS:-90-140}
# A virtual X server; its arguments are Xvfb's.
start_x() {
  local display=""
  for n in $(seq "${range%-*}" "${range#*-}"); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
  [ -n "$display" ] || fail "no free display number in $range"
  # -noreset: the server stays as it is when its last client (a probe of this script) leaves.
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}
stop_x() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=""; }

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }

# One game up to the first stage and out again. $1: the box expected (sdl, or own: the game's own
# box, with a yellow warning sign at (20,36)); $2: BELLFIRE_MESSAGE_BOX; $3: how the box is closed
# (Return, space, or click: a click on OK).
play() {
  local kind=$1 force=$2 close=$3
  # The display's own libraries (some loaded and unloaded by name) keep memory to the end, so the
  # leak check is left to the tests of our own code.
  # In a process group of its own: SDL's box runs in a child process, which must go with it.
  ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy BELLFIRE_MESSAGE_BOX=$force setsid "$bin/bellfire" &
  game=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$game" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
  sleep 2  # the speed measurement plays one second of sound first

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
  local box=""
  for _ in $(seq 50); do
    box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no warning box about the missing sound device ($kind)"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  local sign=""
  for _ in $(seq 50); do
    sign=$(pixel $((X + 20)) $((Y + 36)))
    # Drawn: the sign of the game's own box, or anything but black.
    { [ "$kind" = own ] && [ "$sign" = "#FFCC00" ]; } || { [ "$kind" = sdl ] && [ "$sign" != "#000000" ]; } && break
    sleep 0.1
  done
  if [ "$kind" = own ]; then
    [ "$sign" = "#FFCC00" ] || fail "the game's own box (${WIDTH}x${HEIGHT}) has no warning sign ($sign)"
  else
    [ "$sign" != "#FFCC00" ] || fail "SDL's box was not shown: the game's own stood in for it"
  fi
  if [ "$close" = click ]; then
    xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 23)) click 1 2>/dev/null
  else
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" "$close" 2>/dev/null
  fi
  for _ in $(seq 50); do xwininfo -root -children 2>/dev/null | grep -q '"VbDSnd.Dll"' || break; sleep 0.1; done
  xwininfo -root -children 2>/dev/null | grep -q '"VbDSnd.Dll"' && fail "the $kind box did not close"
  local stage=""
  for _ in $(seq 100); do
    # The first stage's energy bar is bright red at (390, 495).
    [ "$(pixel $((gx + 390)) $((gy + 495)))" = "#FF0000" ] && { stage=yes; break; }
    sleep 0.1
  done
  [ -n "$stage" ] || fail "the first stage did not appear after the $kind box (energy bar pixel $(pixel $((gx + 390)) $((gy + 495))))"

  xdotool mousemove --window "$window" 582 20 click 1
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "the quit button did not end the program"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq 0 ] || fail "exit status $status after the quit button"
}

start_x
play sdl "" Return
play own own click
stop_x
# A desktop without the X core fonts SDL's box draws with: the game's own box stands in.
start_x -fp built-ins
play own "" space
stop_x
echo "smoke: ok"
