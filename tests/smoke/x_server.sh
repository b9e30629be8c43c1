# Sourced by the tests of the real program: a virtual X server and the game's window in it.
# The caller defines fail().

# start_x_server FIRST SIZE [XVFB-OPTION...]: an Xvfb on the first free display from :FIRST on, of
# SIZE (WIDTHxHEIGHT); sets xvfb (its process) and DISPLAY. BELLFIRE_SMOKE_DISPLAYS=FIRST-LAST: the
# display numbers it may take instead.
start_x_server() {
  local first=$1 last=$(($1 + 50)) size=$2 display=""
  shift 2
  if [ -n "${BELLFIRE_SMOKE_DISPLAYS:-}" ]; then
    first=${BELLFIRE_SMOKE_DISPLAYS%-*}
    last=${BELLFIRE_SMOKE_DISPLAYS#*-}
  fi
  for n in $(seq "$first" "$last"); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
  done
  [ -n "$display" ] || fail "no free display"
  # -noreset: the server stays as it is when its last client (a probe of these scripts) leaves.
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}

stop_x_server() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
}

# start_game BIN [OPTION...]: starts the game and waits for its window and its first screen's loop;
# sets game (its process, and the process group it leads: SDL's message box runs in a child
# process, which `kill -- -$game` ends with it) and window.
start_game() {
  local bin=$1 frames=${BELLFIRE_FRAME_LOG:-} own_log=""
  shift
  # The frame log says when the screen's loop runs: the speed measurement plays one second of
  # sound first, and the first frame the event pump shows comes after it. A caller's own log
  # serves (the game empties it as it starts, before its window appears).
  if [ -z "$frames" ]; then
    frames=$(mktemp "${TMPDIR:-/tmp}/bellfire-frames-XXXXXX")
    own_log=$frames
  fi
  # The display's own libraries (some loaded and unloaded by name) keep memory to the end, so the
  # leak check is left to the tests of our own code.
  # The player's own settings file stays out of the tests: GAME_CONFIG_HOME names the folder the
  # game looks for bellfire/bellfire.conf in (by default one with none). So does the player's
  # score table: GAME_DATA_HOME, by default a folder of the tests' own.
  XDG_CONFIG_HOME=${GAME_CONFIG_HOME:-/nonexistent} ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy \
    XDG_DATA_HOME=${GAME_DATA_HOME:-${TMPDIR:-/tmp}/bellfire-smoke-data} \
    BELLFIRE_FRAME_LOG=$frames setsid "$bin/bellfire" "$@" &
  game=$!
  wait_for_window "$game"
  local running=""
  for _ in $(seq 400); do
    grep -q ' pump$' "$frames" 2>/dev/null && { running=yes; break; }
    kill -0 "$game" 2>/dev/null || break
    sleep 0.05
  done
  # The game goes on writing to the file it opened.
  [ -z "$own_log" ] || rm -f "$own_log"
  [ -n "$running" ] || ! kill -0 "$game" 2>/dev/null || fail "the game's first screen did not start its loop"
}

# wait_for_window PID: waits (up to 10 s) for the window of the game running as PID; sets window.
wait_for_window() {
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --pid "$1" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no window appeared"
}

# close_sound_warning [KIND [KEY]]: without a sound device each stage warns once in a box; closes
# it as a player would, with KEY (default Return; click: a click on OK), and waits for it to go.
# KIND: the box expected, sdl (SDL's own) or own (the game's own box, whose yellow warning sign
# is at (20,36)); without it, either.
close_sound_warning() {
  local kind=${1:-} key=${2:-Return} box="" sign=""
  # The stage loads before it warns, slowly on a busy machine: waited for as long as the game runs
  # (a minute at most).
  for _ in $(seq 600); do
    kill -0 "${game:-0}" 2>/dev/null || break
    for box in $(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1}') ""; do
      shown "$box" && break
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no warning box about the missing sound device${kind:+ ($kind)}"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$box")"
  if [ -n "$kind" ]; then
    for _ in $(seq 50); do
      sign=$(import -window root -crop "1x1+$((X + 20))+$((Y + 36))" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}')
      # Drawn: the sign of the game's own box, or anything but black.
      { [ "$kind" = own ] && [ "$sign" = "#FFCC00" ]; } || { [ "$kind" = sdl ] && [ "$sign" != "#000000" ]; } && break
      sleep 0.1
    done
    if [ "$kind" = own ]; then
      [ "$sign" = "#FFCC00" ] || fail "the game's own box (${WIDTH}x${HEIGHT}) has no warning sign ($sign)"
    else
      [ "$sign" != "#FFCC00" ] || fail "SDL's box was not shown: the game's own stood in for it"
    fi
  fi
  if [ "$key" = click ]; then
    xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 23)) click 1 2>/dev/null
  else
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" "$key" 2>/dev/null
  fi
  for _ in $(seq 50); do shown "$box" || break; sleep 0.1; done
  shown "$box" && fail "the${kind:+ $kind} box did not close"
}

# shown WINDOW: the window exists and is on the screen (a closed box of the game's own is kept
# hidden for a while).
shown() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }

# quit_by_button X Y WHAT: clicks the screen at (X, Y), where the quit button is, and checks that
# the game ends with exit status 0.
quit_by_button() {
  xdotool mousemove "$1" "$2" click 1
  for _ in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "$3: the quit button did not end the program"
  wait "$game"
  local status=$?
  game=""
  [ "$status" -eq 0 ] || fail "$3: exit status $status after the quit button"
}
