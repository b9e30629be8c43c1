#!/usr/bin/env bash
# Scaling in the real window on a 1280 x 1024 virtual screen: a window made smaller than the
# picture (500 x 400) shows all of it, scaled down to 468 x 400 between black bands, and the quit
# button clicked at its scaled-down place ends the program; with `--fullscreen --scale fit` the
# picture fills the screen's height, 1198 x 1024, and the quit button works at its place there;
# plain fullscreen does the same on this screen, lower than twice the picture.
# Each screenshot is compared with the window's own 1x picture scaled by ImageMagick.
#   scaling.sh BIN [DIR]   (the screenshots go to DIR)
set -u
bin=$1
out=${2:-}
own_out=""
[ -n "$out" ] || { out=$(mktemp -d); own_out=yes; }  # kept when the test fails
fail() {
  echo "scaling: $* (screenshots in $out)" >&2
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server 151 1280x1024

shot() { import -window root "$out/$1.png"; }
pixel() { convert "$out/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
wait_size() {
  for _ in $(seq 50); do
    geometry
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && return 0
    sleep 0.1
  done
  fail "$3: the window is ${WIDTH}x${HEIGHT}, not $1x$2"
}
# black NAME X Y...: the screenshot is black at each point (else says where it is not).
black() {
  local name=$1
  shift
  while [ $# -gt 0 ]; do
    [ "$(pixel "$name" "$1" "$2")" = "#000000" ] || { problem="not black beside the picture at $1,$2"; return 1; }
    shift 2
  done
}
# same_picture NAME CROP REFERENCE: the part of a screenshot that shows the picture against the
# reference scaled alike. The root mean square difference, in 1/1000 of full scale, must stay
# small (the game's own scaling gives about 22; the picture cropped to the window gives 340,
# shifted by a single pixel 44 and more).
same_picture() {
  convert "$out/$1.png" -crop "$2" +repage "$out/$1-picture.png"
  local rmse
  rmse=$(compare -metric RMSE "$out/$1-picture.png" "$3" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  rmse=$(awk -v r="$rmse" 'BEGIN { printf "%d", r * 1000 }')
  [ "$rmse" -le 32 ] || { problem="the picture differs from the scaled window picture (RMSE $rmse/1000)"; return 1; }
}
# wait_shown NAME CHECK: screenshots until CHECK passes, as it does once the game has drawn its
# picture at the new size.
wait_shown() {
  problem=""
  for _ in $(seq 50); do
    shot "$1"
    "$2" && return 0
    sleep 0.1
  done
  fail "$1: $problem"
}

start() {
  start_game "$bin" "$@"
  xdotool mousemove 10 10
}

start
wait_size 600 513 "at the start"
shot window
convert "$out/window.png" -crop "600x513+$X+$Y" +repage "$out/window-picture.png"

# Made smaller as a desktop would: all of the picture, 468 x 400 at (16, 0) of the window.
xdotool windowsize "$window" 500 400
wait_size 500 400 "made smaller"
convert "$out/window-picture.png" -filter Box -resize '468x400!' "$out/small-reference.png"
small_shown() {
  black small $((X + 15)) $((Y + 200)) $((X + 484)) $((Y + 200)) $((X + 5)) $((Y + 5)) &&
    same_picture small "468x400+$((X + 16))+$Y" "$out/small-reference.png"
}
wait_shown small small_shown
# 終了 spans (570, 0)-(594, 40) of the picture: (470, 16) is inside it, scaled down.
quit_by_button $((X + 470)) $((Y + 16)) "500x400 window"

# Fitted in fullscreen: doubled (crisp), then smoothed down to 1198 x 1024 at (41, 0).
start --fullscreen --scale fit
wait_size 1280 1024 "with --fullscreen --scale fit"
convert "$out/window-picture.png" -sample '1200x1026!' -filter Box -resize '1198x1024!' \
  "$out/fit-reference.png"
fit_shown() {
  black fit 40 500 1239 500 0 0 1279 1023 &&
    same_picture fit "1198x1024+41+0" "$out/fit-reference.png"
}
wait_shown fit fit_shown
# The quit button's middle, (582, 20) of the picture.
quit_by_button $((41 + 1163)) 41 "--scale fit"

# Fullscreen with the default whole factors: the screen is lower than twice the picture, so the
# picture is fitted all the same rather than shown at 1x.
start --fullscreen
wait_size 1280 1024 "with --fullscreen"
wait_shown fit fit_shown
quit_by_button $((41 + 1163)) 41 "--fullscreen on a low screen"

kill "$xvfb" 2>/dev/null
[ -n "$own_out" ] && rm -rf "$out"
echo "scaling: ok"
