#!/usr/bin/env bash
# The game's window on an X desktop, as the desktop sees it: listed in the task bar, the pager and
# Alt+Tab (none of the window states that skip them) unless --no-taskbar asks for the unlisted
# window; WM_CLASS the menu entry's StartupWMClass; the ship icon in _NET_WM_ICON; the size the
# desktop's scale asks for (Xft.dpi through xrdb, GDK_SCALE), with the quit button still under
# the mouse; the cursor in fullscreen gone while the mouse rests and back when it moves.
#   window.sh PROGRAM_FOLDER DESKTOP_FILE CURSOR_PROBE
set -u
bin=$1
desktop=$2
probe=$3
fail() {
  echo "window: $*" >&2
  [ -n "${game:-}" ] && kill -9 -- "-$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

. "$(dirname "$0")/x_server.sh"
start_x_server 160 1920x1080
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# The quit button's middle is at (582, 20) of the game's picture, `scale` times that in the window.
quit() {  # SCALE WHAT
  geometry
  quit_by_button $((X + 582 * $1)) $((Y + 20 * $1)) "$2"
}

# --- Listed or not, its class and its icon.
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$class" ] || fail "$desktop has no StartupWMClass"
while read -r option listed; do
  [ "$option" = - ] && option=""
  what="the window${option:+ with $option}"
  # shellcheck disable=SC2086
  start_game "$bin" $option
  state=$(xprop -id "$window" _NET_WM_STATE)
  for skip in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
    case "$listed,$state" in
      yes,*"$skip"*) fail "$what asks for $skip: $state" ;;
      no,*"$skip"*) ;;
      no,*) fail "$what does not ask for $skip: $state" ;;
    esac
  done
  type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE)
  case "$type" in *_NET_WM_WINDOW_TYPE_NORMAL*) ;; *) fail "$what is not a normal window: $type" ;; esac
  wm_class=$(xprop -id "$window" WM_CLASS)
  [ "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
    fail "$what: $wm_class, not the menu entry's $class"
  # The icon: width, height, then a pixel a number (0xAARRGGBB). The tile's corner is clear, the
  # ship in its middle opaque.
  icon=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON)
  case "$icon" in _NET_WM_ICON=*) ;; *) fail "$what has no icon: $icon" ;; esac
  read -r -a cardinals <<<"$(printf '%s' "${icon#_NET_WM_ICON=}" | sed 's/, */ /g')"
  [ "${#cardinals[@]}" -ge 3 ] || fail "$what: an icon of no pixels: $icon"
  width=${cardinals[0]} height=${cardinals[1]}
  [ "$width" -ge 32 ] && [ "$width" -eq "$height" ] || fail "$what: an icon of ${width}x$height"
  [ "${#cardinals[@]}" -eq $((2 + width * height)) ] ||
    fail "$what: the icon has ${#cardinals[@]} numbers for ${width}x$height"
  corner=${cardinals[2]}
  middle=${cardinals[$((2 + height / 2 * width + width / 2))]}
  [ $((corner >> 24)) -eq 0 ] || fail "$what: the icon's corner is not clear ($corner)"
  [ $((middle >> 24)) -eq 255 ] || fail "$what: the icon's middle is not opaque ($middle)"
  quit 1 "$what"
done <<'CASES'
- yes
--no-taskbar no
CASES

# --- The desktop's scale: Xvfb tells no pixel density, so the desktop's own settings decide.
# Xft.dpi is rounded to a whole factor of 96 dpi; GDK_SCALE, when set, wins; a window too large
# for the screen takes the largest factor that fits.
while read -r dpi gdk size; do
  what="Xft.dpi ${dpi/-/unset}, GDK_SCALE ${gdk/-/unset}"
  xrdb -remove
  [ "$dpi" = - ] || echo "Xft.dpi: $dpi" | xrdb -merge
  if [ "$gdk" = - ]; then
    start_game "$bin"
  else
    GDK_SCALE=$gdk start_game "$bin"
  fi
  geometry
  [ "${WIDTH}x$HEIGHT" = "$size" ] || fail "$what: the window is ${WIDTH}x$HEIGHT, not $size"
  quit $((WIDTH / 600)) "$what"
done <<'CASES'
- - 600x513
96 - 600x513
192 - 1200x1026
144 - 1200x1026
120 - 600x513
288 - 1200x1026
- 2 1200x1026
192 1 600x513
96 2 1200x1026
CASES
xrdb -remove

# --- The cursor in fullscreen.
# wait_cursor STATE WHAT: waits (up to 15 s) until the probe sees the cursor in STATE.
wait_cursor() {
  local seen=""
  for _ in $(seq 150); do
    seen=$("$probe") || fail "the cursor probe failed"
    [ "$seen" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the cursor is still $seen"
}
xdotool mousemove 900 500
start_game "$bin" --fullscreen
xdotool mousemove 910 510
wait_cursor hidden "fullscreen, the mouse at rest"
xdotool mousemove 900 500
wait_cursor shown "fullscreen, the mouse moved"
wait_cursor hidden "fullscreen, the mouse at rest again"
# Back in the window (under the mouse, which has not moved): the cursor shows there.
xdotool key F11
wait_cursor shown "the window after F11"
geometry
[ "${WIDTH}x$HEIGHT" = 600x513 ] || fail "after F11 the window is ${WIDTH}x$HEIGHT"
quit 1 "the cursor"

stop_x_server
echo "window: ok"
