#!/usr/bin/env bash
# Fullscreen on a 1920 x 1080 virtual screen: F11 shows the 600 x 513 window picture doubled,
# 1200 x 1026, centred, black around it, every game pixel a crisp 2 x 2 block; F11 again gives the
# window back; Alt+Enter does the same as F11; the quit button is clicked at its doubled place and
# ends the program. Then `--fullscreen` starts in fullscreen.
#   fullscreen.sh BIN plain|wm [DIR]
# plain: the bare X server, where nothing but the program itself can make its window cover the
# screen; wm: with a window manager, which does that on a desktop. The screenshots go to DIR.
set -u
bin=$1
mode=$2
out=${3:-}
own_out=""
[ -n "$out" ] || { out=$(mktemp -d); own_out=yes; }  # kept when the test fails
fail() {
  echo "fullscreen ($mode): $* (screenshots in $out)" >&2
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server 141 1920x1080
if [ "$mode" = wm ]; then
  evilwm -fn fixed >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  kill -0 "$wm" 2>/dev/null || fail "the window manager did not start"
  # The frameless window, whose place is checked to the pixel: a framed one is put back by the
  # window manager, frame and all.
  mkdir -p "$out/config/bellfire"
  printf '[window]\nborderless = true\n' >"$out/config/bellfire/bellfire.conf"
  export GAME_CONFIG_HOME=$out/config
fi

shot() { import -window root "$out/$1.png"; }
pixel() { convert "$out/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
# Pixels of a part of a screenshot that differ from another picture of the same size.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

start() {
  start_game "$bin" "$@"
  xdotool mousemove 960 540
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Waits until the window has the given size; the window manager takes a moment.
wait_size() {
  for _ in $(seq 50); do
    geometry
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && return 0
    sleep 0.1
  done
  fail "$3: the window is ${WIDTH}x${HEIGHT} at $X,$Y, not $1x$2"
}

# The whole screen shows the window picture doubled at (360, 27), black around it, and halving
# it gives back `reference` (the same title screen in the window) pixel for pixel.
check_doubled() {
  local name=$1 reference=$2
  sleep 0.5
  shot "$name"
  for p in "359 500" "1560 500" "900 26" "900 1053" "0 0" "1919 1079"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$name" $p)" = "#000000" ] || fail "$name: not black beside the picture at $p"
  done
  # The status strip's fill at the left of the title's bottom line, at its doubled place.
  [ "$(pixel "$name" $((360 + 20)) $((27 + 2 * 500)))" = "#00C0C0" ] || fail "$name: no status strip"
  convert "$out/$name.png" -crop 1200x1026+360+27 +repage "$out/$name-picture.png"
  # Every game pixel a 2 x 2 block of one colour...
  convert "$out/$name-picture.png" -sample 600x513 -sample 1200x1026 "$out/$name-blocks.png"
  [ "$(differing "$out/$name-picture.png" "$out/$name-blocks.png")" = 0 ] ||
    fail "$name: the picture is not made of 2 x 2 blocks"
  # ...and halved, the window's own picture.
  convert "$out/$name-picture.png" -sample 600x513 "$out/$name-halved.png"
  [ "$(differing "$out/$name-halved.png" "$reference")" = 0 ] ||
    fail "$name: the doubled picture is not the window's ($(differing "$out/$name-halved.png" "$reference") pixels differ)"
}

start
wait_size 600 513 "at the start"
placed="$X,$Y"
shot window
convert "$out/window.png" -crop "600x513+$X+$Y" +repage "$out/window-picture.png"

xdotool key F11
wait_size 1920 1080 "after F11"
[ "$X,$Y" = "0,0" ] || fail "after F11 the window is at $X,$Y"
check_doubled f11 "$out/window-picture.png"

xdotool key F11
wait_size 600 513 "after F11 again"
[ "$X,$Y" = "$placed" ] || fail "after F11 again the window is at $X,$Y, not $placed"

xdotool key alt+Return
wait_size 1920 1080 "after Alt+Enter"
check_doubled alt-enter "$out/window-picture.png"

# 終了 spans (570, 0)-(594, 40) of the picture: its middle is at (360 + 2 * 582, 27 + 2 * 20).
quit_by_button 1524 67 "F11"

start --fullscreen
wait_size 1920 1080 "with --fullscreen"
check_doubled start-fullscreen "$out/window-picture.png"
quit_by_button 1524 67 "--fullscreen"

[ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
[ -n "$own_out" ] && rm -rf "$out"
echo "fullscreen ($mode): ok"
