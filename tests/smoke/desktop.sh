#!/usr/bin/env bash
# The game's window under a window manager (evilwm), as a player meets it on a desktop:
#  - during the first stage's fly-in, which pumps no events, closing the window ends the game
#    before the fly-in's end, and a pause key holds the fly-in in a pause; the recording of the
#    paused fly-in replays headless;
#  - after the game's own no-sound box has been shown, closing the window still quits;
#  - maximised, F11 twice gives the maximised window back, and its normal size is still the
#    window's own;
#  - the no-sound box stays above the game's window and takes Return after a click on the game;
#  - the quit button's text is drawn in two colours at 1x: crisp, no smudge of greys;
#  - a key bound on the options screen is saved, plays as the key it stands for, and the game's
#    recording replays headless.
#   desktop.sh PROGRAM_FOLDER CLOSE_WINDOW_PROGRAM
set -u
bin=$1
close_window=$2
work=$(mktemp -d)
fail() {
  echo "desktop: $* (files in $work)" >&2
  [ -n "${game:-}" ] && kill -9 -- "-$game" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server "${SMOKE_FIRST_DISPLAY:-260}" 1600x1200
evilwm -fn fixed >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
kill -0 "$wm" 2>/dev/null || fail "the window manager did not start"

frames=$work/frames.log
export BELLFIRE_FRAME_LOG=$frames
logged() { if [ -e "$frames" ]; then wc -l <"$frames"; else echo 0; fi; }
# wait_for_frame PATTERN FROM: waits for a line of the frame log after line FROM that matches.
wait_for_frame() {
  for _ in $(seq 300); do
    tail -n +$(($2 + 1)) "$frames" 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.05
  done
  fail "no frame '$1' after line $2 of the frame log"
}
# Waits for the game to end by itself with exit status $1.
ends_with() {
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "$2: the game did not end"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}
focus_game() { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"; }
# The no-sound box (under the window manager, inside its frame); sets box.
find_box() {
  box=""
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '/"(VbDSnd.Dll|Bellfire)": \(/ && !/'"$(printf '0x%x' "$window")"' / {print $1}' | tail -n 1)
    shown "$box" && return 0
    sleep 0.1
  done
  fail "no warning box about the missing sound device"
}
close_box() {
  find_box
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do shown "$box" || break; sleep 0.1; done
  shown "$box" && fail "the box did not close"
  focus_game
}
# The stage's fly-in is running: a picture of Form2 shown by the clock, and none yet by a pump.
in_fly_in() {
  wait_for_frame "Form2 clock" "$1"
  tail -n +$(($1 + 1)) "$frames" | grep -q "Form2 pump" && fail "$2: the fly-in was over too soon"
}
# The fly-in shows each of its 241 steps: fewer than 200 of them since line FROM, or it was let
# run to its end.
early_in_fly_in() {
  local shown
  shown=$(tail -n +$(($1 + 1)) "$frames" | grep -c "Form2 clock")
  [ "$shown" -lt 200 ] || fail "$2 only at the fly-in's end ($shown of its frames shown)"
}

# ---- the fly-in: closed by the desktop, and by Alt+F4 ----
for how in desktop alt+F4; do
  start_game "$bin" --record "$work/close.txt"
  focus_game
  at=$(logged)
  xdotool key space
  close_box
  in_fly_in "$at" "closing in the fly-in"
  if [ "$how" = desktop ]; then "$close_window" "$window"; else xdotool key alt+F4; fi
  ends_with 0 "closed by $how in the fly-in"
  early_in_fly_in "$at" "closed by $how in the fly-in: the game ended"
  "$bin/bellfire-sim" --replay "$work/close.txt" >/dev/null 2>"$work/replay.err" ||
    fail "the headless replay of a game closed in the fly-in failed: $(cat "$work/replay.err")"
done

# ---- the fly-in paused ----
start_game "$bin" --record "$work/paused.txt"
focus_game
at=$(logged)
xdotool key space
close_box
in_fly_in "$at" "a pause in the fly-in"
xdotool key p
wait_for_frame "Form2 pause" "$at"
paused=$(logged)
early_in_fly_in "$at" "P in the fly-in: paused"

sleep 1  # the pause lasts: the fly-in would have shown many frames meanwhile
ran=$(tail -n +$((paused + 1)) "$frames" | grep -v ' pause$' | head -n 3)
[ -z "$ran" ] || fail "the fly-in went on while paused: $ran"
xdotool key p
wait_for_frame "Form2 pump" "$paused"
xdotool key alt+F4
ends_with 0 "a game paused in the fly-in"
grep -Eq '^(down|up) [0-9]+ (80|19|27)$' "$work/paused.txt" && fail "a pause key reached the recording"
"$bin/bellfire-sim" --replay "$work/paused.txt" >/dev/null 2>"$work/replay.err" ||
  fail "the headless replay of a fly-in paused failed: $(cat "$work/replay.err")"

# ---- the quit button at 1x: its text in black on the button's face, and nothing between ----
for language in ja en; do
  start_game "$bin" --language "$language"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The button's face inside its raised frame: (573, 3) to (590, 36) of the picture.
  colours=$(import -window root -crop "18x34+$((X + 573))+$((Y + 3))" +repage -depth 8 txt:- |
    tail -n +2 | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
  [ "$colours" = "#000000 #F0F0F0 " ] ||
    fail "the quit button's text in $language is not black on the face alone: $colours"
  xdotool key alt+F4
  ends_with 0 "the title in $language"
done

# ---- the window closed after the game's own box ----
BELLFIRE_MESSAGE_BOX=own start_game "$bin"
focus_game
xdotool key space
close_box
wait_for_frame "Form2 pump" 0
"$close_window" "$window"
ends_with 0 "closed after the game's own box"

# ---- a key bound on the options screen plays, and its recording replays headless ----
config=$work/config
mkdir -p "$config/bellfire"
GAME_CONFIG_HOME=$config start_game "$bin" --record "$work/bound.txt"
focus_game
at=$(logged)
# The pause menu: Options, its keys' page, Up (the third action), bound to W; then back to the
# title. The events are taken in the order they came: Space, later, comes after the pause.
xdotool key p Down Return Down Down Down Down Down Down Down Down Down Return Down Down Return w \
  Escape Escape Escape
for _ in $(seq 50); do grep -q '^Up = W$' "$config/bellfire/bellfire.conf" 2>/dev/null && break; sleep 0.1; done
grep -q '^Up = W$' "$config/bellfire/bellfire.conf" ||
  fail "the options screen did not save Up = W: $(cat "$config/bellfire/bellfire.conf" 2>&1)"
xdotool key space
close_box
wait_for_frame "Form2 pump" "$at"
xdotool keydown w
sleep 0.5  # the ship climbs for a while
xdotool keyup w
xdotool key alt+F4
ends_with 0 "the game with Up bound to W"
stage=$(sed -n '/^screen Form2$/,$p' "$work/bound.txt")
echo "$stage" | grep -Eq '^down [0-9]+ 38$' || fail "W, bound to Up on the options screen, did not play Up"
echo "$stage" | grep -Eq '^(down|up) [0-9]+ 87$' && fail "W reached the game as itself"
"$bin/bellfire-sim" --replay "$work/bound.txt" >/dev/null 2>"$work/replay.err" ||
  fail "the headless replay of the game with W bound failed: $(cat "$work/replay.err")"

kill "$wm" 2>/dev/null
wm=""

# ---- maximised, F11 twice, and back to the normal size (under openbox: evilwm's maximise of
# both sides is its fullscreen) ----
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  start_game "$bin"
  focus_game
  # wait_for_state STATE...: the window manager reports exactly these states (in any order).
  wait_for_state() {
    local want="" now=""
    [ $# -eq 0 ] || want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    for _ in $(seq 100); do
      now=$(xprop -id "$window" _NET_WM_STATE | sed 's/^[^=]*= *//; s/^_NET_WM_STATE.*not found.*//' |
        tr -d ' ' | tr ',' '\n' | grep -v '^$' | grep -v FOCUSED | sort | tr '\n' ' ')
      [ "$now" = "$want" ] && return 0
      sleep 0.1
    done
    fail "the window's states are '$now', not '$want'"
  }
  size() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo "${WIDTH}x$HEIGHT"; }
  wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
  wait_for_state _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ
  maximised=$(size)
  xdotool key F11
  wait_for_state _NET_WM_STATE_FULLSCREEN
  xdotool key F11
  wait_for_state _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ
  [ "$(size)" = "$maximised" ] || fail "maximised, F11 twice: $(size), not $maximised"
  wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
  wait_for_state
  for _ in $(seq 50); do [ "$(size)" = 600x513 ] && break; sleep 0.1; done
  [ "$(size)" = 600x513 ] || fail "maximised, F11 twice, no longer maximised: $(size), not 600x513"
  xdotool key alt+F4
  ends_with 0 "the game after F11"

  # ---- the no-sound box (SDL's) stays above the game and takes the keys after a click on the
  # game (openbox raises and focuses what is clicked; evilwm does neither) ----
  start_game "$bin"
  focus_game
  xdotool key space
  find_box
  game_id=$(printf '0x%x' "$window")
  box_id=$(printf '0x%x' "$box")
  owner=$(xprop -id "$box" WM_TRANSIENT_FOR)
  case "$owner" in *"# $game_id") ;; *) fail "the box is not transient for the game's window: $owner" ;; esac
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 300)) $((Y + 450)) click 1
  # The window manager takes the click before a request made after it: once it has answered
  # that one (a second desktop), it has restacked and moved the focus for the click.
  wmctrl -n 2
  for _ in $(seq 100); do
    xprop -root _NET_NUMBER_OF_DESKTOPS | grep -q '= 2$' && break
    sleep 0.1
  done
  xprop -root _NET_NUMBER_OF_DESKTOPS | grep -q '= 2$' || fail "openbox did not add a desktop"
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING)
  [ "${stacking##* }" = "$box_id" ] || fail "a click on the game stacked it above the box: $stacking"
  xdotool key Return
  for _ in $(seq 50); do shown "$box" || break; sleep 0.1; done
  shown "$box" && fail "Return after a click on the game did not close the box (focus $(xdotool getwindowfocus))"
  wait_for_frame "Form2 pump" 0
  xdotool key alt+F4
  ends_with 0 "the game after the box"
  kill "$wm" 2>/dev/null
fi

stop_x_server
rm -rf "$work"
echo "desktop: ok"
