#!/usr/bin/env bash
# The game on a Wayland desktop with no X display at all: weston runs nested in a virtual X server
# (its x11 back end, drawing with the CPU) with a runtime folder of its own, and the game starts
# with DISPLAY unset. First the failures it can meet there: one line that says why. Then it shows
# the title, takes Space through the compositor (keys typed into weston's own X window reach the
# focused Wayland window), warns in its own box that there is no sound device, takes Return there
# and runs the first stage. Then fullscreen on a low output shows all of the picture fitted. Last,
# on an output of scale 2, the picture is drawn at twice the size in crisp 2 × 2 blocks, Z shows
# the speed bar and Alt+F4 quits with exit status 0.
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
# The compositor's window covers the whole X screen: the X pointer is always in it.
start_x_server 170 1024x768

runtime=$work/runtime
mkdir -m 700 "$runtime"
# start_weston WIDTH HEIGHT SCALE: weston with an output of WIDTH × HEIGHT points, SCALE pixels a
# point; sets weston (its process) and compositor_window (its X window, at the top left).
start_weston() {
  XDG_RUNTIME_DIR=$runtime weston --no-config --backend=x11-backend.so --use-pixman \
    --socket=bellfire --width="$1" --height="$2" --scale="$3" --idle-time=0 >"$work/weston.log" 2>&1 &
  weston=$!
  compositor_window=""
  for _ in $(seq 100); do
    compositor_window=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
    [ -S "$runtime/bellfire" ] && [ -n "$compositor_window" ] && break
    kill -0 "$weston" 2>/dev/null || fail "weston did not start: $(tail -n 5 "$work/weston.log")"
    sleep 0.1
  done
  [ -S "$runtime/bellfire" ] && [ -n "$compositor_window" ] || fail "weston did not open its display"
  # The X keyboard focus goes to the compositor's window now, before any Wayland window maps, so
  # that the keys typed below (give_keyboard) never move it: a move takes the keyboard from every
  # Wayland window for a moment, and on a busy machine weston did not always give it back.
  xdotool windowfocus "$compositor_window"
}
stop_weston() {
  kill "$weston" 2>/dev/null
  wait "$weston" 2>/dev/null
  weston=""
  rm -f "$runtime/bellfire" "$runtime/bellfire.lock"
}
start_weston 1024 768 1

# run_game VARIABLE=VALUE... [COMMAND]: the game on the compositor, no X display in its
# environment. Run in the background or a command substitution: the game takes the subshell's
# place, so that $! is the game.
run_game() {
  exec env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bellfire SDL_AUDIODRIVER=dummy \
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

# title_shown LOG: the title's picture has been shown once the speed measurement is over: a frame
# of the title loop's pump, or (on a slow machine the clock may show it first) a second frame.
title_shown() {
  grep -q " Form1 pump\$" "$1" 2>/dev/null || [ "$(grep -c " Form1 " "$1" 2>/dev/null)" -ge 2 ]
}

run_game BELLFIRE_FRAME_LOG="$work/frames" setsid 2>"$work/errors" &
game=$!
# The title loop runs once the speed measurement is over.
for _ in $(seq 300); do
  title_shown "$work/frames" && break
  kill -0 "$game" 2>/dev/null || fail "the title: the game ended ($(cat "$work/errors"))"
  sleep 0.1
done
title_shown "$work/frames" || fail "the title was not shown"
# Keys go to weston's own X window, which hands them to the Wayland window that has the keyboard:
# a new window has it a moment after it first shows, so each key is sent again until the game
# shows that it took it. (No clicks: weston's pointer does not always follow the X pointer.)
give_keyboard() { xdotool windowfocus "$compositor_window"; }
# Space: the title goes (the window's fill alone shown) or the first stage shows. A Space that
# reaches the sound warning box closes it, as Return does.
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
  give_keyboard
  xdotool key Return
  for _ in $(seq 10); do
    grep -q " Form2 pump\$" "$work/frames" && { stage=yes; break 2; }
    kill -0 "$game" 2>/dev/null || fail "the sound warning: the game ended ($(cat "$work/errors"))"
    sleep 0.1
  done
done
[ -n "$stage" ] || fail "Space on the title and Return on the sound warning: the first stage did not run"
# Weston gives the keyboard to no window when the box goes (a player clicks the game): quitting
# by a key is shown on the title below.
kill -9 -- "-$game" 2>/dev/null
wait "$game" 2>/dev/null
game=""
stop_weston

# Fullscreen on an output lower than twice the picture: all of the picture fitted to the screen
# (898 x 768, the status strip at its bottom, never cut), and nothing said about frame plugins
# where none is installed.
start_weston 1024 768 1
config=$work/config
mkdir -p "$config/bellfire"
printf '[window]\nfullscreen = true\n' >"$config/bellfire/bellfire.conf"
run_game XDG_CONFIG_HOME="$config" BELLFIRE_FRAME_LOG="$work/frames-fit" setsid 2>"$work/errors-fit" &
game=$!
for _ in $(seq 300); do
  grep -q " Form1 " "$work/frames-fit" 2>/dev/null && break
  kill -0 "$game" 2>/dev/null || fail "fullscreen: the game ended ($(cat "$work/errors-fit"))"
  sleep 0.1
done
grep -q " Form1 " "$work/frames-fit" || fail "fullscreen: the title was not shown"
strip=""
for _ in $(seq 50); do
  import -window "$compositor_window" "$work/fit.png"
  # The strip's window fill, smoothed only at its edges: the rows of full cyan.
  strip=$(convert "$work/fit.png" -fill black +opaque "#00C0C0" -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r strip_w strip_h strip_x strip_y <<<"$strip"
  [ "${strip_w:-0}" -ge 894 ] && [ "${strip_w:-0}" -le 898 ] && break
  sleep 0.1
done
[ "${strip_w:-0}" -ge 894 ] && [ "${strip_w:-0}" -le 898 ] ||
  fail "fullscreen: the status strip is ${strip_w:-?} wide, not the fitted 898 (in $work/fit.png)"
bottom=$(( ${strip_y#+} + strip_h ))
[ "$bottom" -ge 765 ] && [ "$bottom" -le 768 ] ||
  fail "fullscreen: the status strip ends at row $bottom, not at the screen's bottom (in $work/fit.png)"
ls /usr/lib/*/libdecor/plugins-1/*.so >/dev/null 2>&1 || ! grep -qi 'plugin' "$work/errors-fit" ||
  fail "fullscreen: $(grep -i plugin "$work/errors-fit" | head -n 1)"
kill -9 -- "-$game" 2>/dev/null
wait "$game" 2>/dev/null
game=""
# In a window, the minimum size reaches the compositor (set once the window shows: SDL does not
# pass on one set while the window is hidden). The client's side of the protocol tells.
run_game WAYLAND_DEBUG=client setsid 2>"$work/protocol" &
game=$!
for _ in $(seq 200); do
  grep -q 'set_min_size(300, 257)' "$work/protocol" && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
grep -q 'set_min_size(300, 257)' "$work/protocol" ||
  fail "the window's minimum size never reached the compositor"
kill -9 -- "-$game" 2>/dev/null
wait "$game" 2>/dev/null
game=""
stop_weston

# A scaled output (2 pixels a point): the window keeps the game's size in points, and its picture
# is drawn at the output's pixels, every game pixel a crisp 2 × 2 block (the pointer out of the
# way: the compositor draws it into its picture); Z shows, and Alt+F4 ends the game with status 0.
stop_x_server
start_x_server 170 1400x1120
xdotool mousemove 1399 1119
start_weston 700 560 2
run_game BELLFIRE_FRAME_LOG="$work/frames-scaled" setsid 2>"$work/errors" &
game=$!
for _ in $(seq 300); do
  title_shown "$work/frames-scaled" && break
  kill -0 "$game" 2>/dev/null || fail "scaled output: the game ended ($(cat "$work/errors"))"
  sleep 0.1
done
title_shown "$work/frames-scaled" || fail "scaled output: the title was not shown"
# The status strip's window fill, at the left and right of the title's bottom line, spans the
# window's width: 1200 pixels, 66 high, 960 below the window's top.
strip=""
for _ in $(seq 50); do
  import -window "$compositor_window" "$work/scaled.png"
  strip=$(convert "$work/scaled.png" -fill black +opaque "#00C0C0" -trim -format '%w %h %X %Y' info: 2>/dev/null)
  [ "${strip%% *}" = 1200 ] && break
  sleep 0.1
done
read -r strip_w strip_h strip_x strip_y <<<"$strip"
[ "$strip_w" = 1200 ] && [ "$strip_h" = 66 ] ||
  fail "scaled output: the status strip is ${strip_w:-?}x${strip_h:-?}, not 1200x66 (in $work/scaled.png)"
left=${strip_x#+} top=$((${strip_y#+} - 960))
# The window from its 200th game row down: weston's panel may cover its top.
convert "$work/scaled.png" -crop "1200x626+$left+$((top + 400))" +repage "$work/scaled-window.png"
convert "$work/scaled-window.png" -sample 600x313 -sample 1200x626 "$work/scaled-blocks.png"
differ=$(compare -metric AE "$work/scaled-window.png" "$work/scaled-blocks.png" null: 2>&1 | cut -d' ' -f1)
[ "$differ" = 0 ] || fail "scaled output: the picture is not made of 2 x 2 blocks ($differ pixels differ, $work/scaled.png)"
# Z (faster) on the title shows the speed bar: a frame more in the log, where the title alone
# shows none.
shown=$(wc -l <"$work/frames-scaled")
taken=""
for _ in $(seq 30); do
  give_keyboard
  xdotool key z
  for _ in $(seq 10); do
    [ "$(wc -l <"$work/frames-scaled")" -gt "$shown" ] && { taken=yes; break 2; }
    sleep 0.1
  done
done
[ -n "$taken" ] || fail "scaled output: Z on the title showed nothing"
for _ in $(seq 20); do
  give_keyboard
  xdotool key alt+F4
  for _ in $(seq 10); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$game" 2>/dev/null && fail "scaled output: Alt+F4 did not end the game"
wait "$game"
status=$?
game=""
[ "$status" -eq 0 ] || fail "scaled output: exit status $status after Alt+F4"
stop_weston
stop_x_server
rm -rf "$work"
echo "wayland: ok"
