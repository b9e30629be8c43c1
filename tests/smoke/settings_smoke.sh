#!/usr/bin/env bash
# The player's settings file in the real program:
# - `--print-settings` prints the file's settings with the command line's over them, warns once
#   about a bad line, and what it prints reads back to the same settings without a warning;
# - keys bound in the file reach the game as the keys they stand for: a game recorded under a
#   virtual X server with W bound to Up and S to Down holds Up and Down key records, and none of
#   W, S or the up arrow, which is bound away; the recording replays headless;
# - `language = en` shows the title in English: its key help and the quit button differ from the
#   Japanese title (the default, and what `--language ja` gives over the file), and nothing else;
#   the file's W and S for Up and Down are written over the help's move line, the rest of the
#   title is the default one.
#   settings_smoke.sh PROGRAM_FOLDER [DIR]   (the screenshots go to DIR)
set -u
bin=$1
work=$(mktemp -d)
out=${2:-$work}
fail() {
  echo "settings smoke: $* (files in $work)" >&2
  [ -n "${game:-}" ] && kill -9 -- "-$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  exit 1
}

config=$work/config
mkdir -p "$config/bellfire"
conf=$config/bellfire/bellfire.conf
cat >"$conf" <<'EOF'
# mine
[keys]
Up = W
Down = S
[sound]
music-volume = 40
colour = blue
[game]
language = en
EOF

# Printed: the file's settings, the command line's over them, one warning for the unknown line.
XDG_CONFIG_HOME=$config "$bin/bellfire" --print-settings --effects-volume=20 --language ja \
  >"$work/printed.conf" 2>"$work/warnings" || fail "--print-settings failed"
[ "$(wc -l <"$work/warnings")" -eq 1 ] || fail "not one warning: $(cat "$work/warnings")"
grep -q "bellfire.conf:7: .*colour = blue" "$work/warnings" || fail "warning: $(cat "$work/warnings")"
for line in "Up = W" "Down = S" "music-volume = 40" "effects-volume = 20" "language = ja" \
            "Space = Space" "fullscreen = false"; do
  grep -qx "$line" "$work/printed.conf" || fail "printed settings lack \"$line\""
done
# ...and read back as the settings file, they print the same, without a warning.
mkdir -p "$work/again/bellfire"
cp "$work/printed.conf" "$work/again/bellfire/bellfire.conf"
XDG_CONFIG_HOME=$work/again "$bin/bellfire" --print-settings >"$work/reprinted.conf" \
  2>"$work/rewarnings" || fail "--print-settings of the printed file failed"
[ -s "$work/rewarnings" ] && fail "the printed file warns: $(cat "$work/rewarnings")"
cmp -s "$work/printed.conf" "$work/reprinted.conf" ||
  fail "the printed settings read back differently: $(diff "$work/printed.conf" "$work/reprinted.conf")"
# A bad value on the command line is refused before anything starts.
XDG_CONFIG_HOME=$config "$bin/bellfire" --music-volume 101 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--music-volume 101 was not refused with status 2"

. "$(dirname "$0")/x_server.sh"
start_x_server 140 1024x768
export GAME_CONFIG_HOME=$config

hold() {  # KEY: pressed for a moment, as a player taps it
  xdotool keydown --window "$window" "$1"
  sleep 0.3
  xdotool keyup --window "$window" "$1"
  sleep 0.2
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
# Waits for the finished title, its first picture: the status strip below the title picture has
# the window's fill colour at its left.
wait_for_title() {
  geometry
  for _ in $(seq 200); do
    [ "$(pixel $((X + 10)) $((Y + 500)))" = "#00C0C0" ] && return
    sleep 0.1
  done
  fail "the title was not shown"
}

# A short game on the title: W, the up arrow, S; then the quit button.
start_game "$bin" --record "$work/game.txt"
wait_for_title
xdotool mousemove --window "$window" 300 200
# (bounded: on a busy desktop the focus may never be reported, and the keys go to the window anyway)
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
hold w
hold Up
hold s
geometry
quit_by_button $((X + 582)) $((Y + 20)) "the recorded title"
codes=$(awk '$1 == "down" || $1 == "up" {print $1, $3}' "$work/game.txt" | sort -u | tr '\n' ' ')
[ "$codes" = "down 38 down 40 up 38 up 40 " ] ||
  fail "the recording's keys are \"$codes\", not Up (38) and Down (40) alone"
[ "$(grep -c '^down [0-9]* 38$' "$work/game.txt")" -eq 1 ] ||
  fail "the bound-away up arrow reached the game: $(grep '^down' "$work/game.txt")"
"$bin/bellfire-sim" --replay "$work/game.txt" >/dev/null 2>"$work/replay.err" ||
  fail "the recording does not replay: $(cat "$work/replay.err")"

# The title in English (the file) and in Japanese (the command line over the file; no file).
shoot() {  # NAME OPTION...: the title's window picture
  local name=$1
  shift
  start_game "$bin" "$@"
  wait_for_title
  import -window root -crop "600x513+$X+$Y" +repage "$out/title-$name.png"
  # The picture is taken: the game need not end as a player would end it.
  kill -9 -- "-$game" 2>/dev/null
  wait "$game" 2>/dev/null
  game=""
}
shoot en
shoot ja-option --language ja
GAME_CONFIG_HOME=$work/none shoot ja

# Pixels that differ between two pictures, or two crops of them (GEOMETRY).
differing() {
  if [ -n "${3:-}" ]; then
    convert "$1" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    set -- "$work/a.png" "$work/b.png"
  fi
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# The title with its key help (18,236)-(280,390) and the quit button (570,0)-(595,41) blacked out.
outside() {
  convert "$1" -fill black -draw "rectangle 16,234 282,392" -draw "rectangle 568,0 599,43" "$2"
}
# The file binds Up and Down to W and S: its title writes them over the help's move line
# (258x22+20+293), and is the default title everywhere else.
convert "$out/title-ja.png" -fill black -draw "rectangle 20,293 277,314" "$work/ja-moveless.png"
convert "$out/title-ja-option.png" -fill black -draw "rectangle 20,293 277,314" "$work/ja-option-moveless.png"
[ "$(differing "$work/ja-moveless.png" "$work/ja-option-moveless.png")" = 0 ] ||
  fail "--language ja over the file's en is not the Japanese title"
n=$(differing "$out/title-ja.png" "$out/title-ja-option.png" "258x22+20+293")
[ "$n" -gt 100 ] || fail "the help's move line does not show W and S bound to Up and Down ($n pixels differ)"
for area in "262x154+18+236" "25x41+570+0"; do
  n=$(differing "$out/title-ja.png" "$out/title-en.png" "$area")
  [ "$n" -gt 100 ] || fail "the English title is the Japanese one in $area ($n pixels differ)"
done
outside "$out/title-ja.png" "$work/ja-outside.png"
outside "$out/title-en.png" "$work/en-outside.png"
n=$(differing "$work/ja-outside.png" "$work/en-outside.png")
[ "$n" = 0 ] || fail "the English title differs from the Japanese one outside its texts ($n pixels)"

stop_x_server
echo "settings smoke: ok"
rm -rf "$work"
