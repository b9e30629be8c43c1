# Sourced by the tests of the real program: a virtual X server and the game's window in it.
# The caller defines fail().

# start_x_server FIRST SIZE: an Xvfb on the first free display from :FIRST on, of SIZE
# (WIDTHxHEIGHT); sets xvfb (its process) and DISPLAY.
start_x_server() {
  local display=""
  for n in $(seq "$1" $(($1 + 50))); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
  done
  [ -n "$display" ] || fail "no free display"
  Xvfb "$display" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}

# start_game BIN [OPTION...]: starts the game and waits for its window and its title screen; sets
# game (its process) and window.
start_game() {
  local bin=$1
  shift
  # The display's own libraries (some loaded and unloaded by name) keep memory to the end, so the
  # leak check is left to the tests of our own code.
  ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$bin/bellfire" "$@" &
  game=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$game" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
  sleep 2  # the speed measurement plays one second of sound first
}

# close_sound_warning: without a sound device each stage warns once in a box; closes it as a
# player would (Return).
close_sound_warning() {
  local box=""
  for _ in $(seq 100); do
    box=$(xwininfo -root -children 2>/dev/null | awk '/"VbDSnd.Dll"/ {print $1; exit}')
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no warning box about the missing sound device"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
}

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
