#!/usr/bin/env bash
# The score table with the real program: --scores prints it, --watch N plays an entry's recording
# back in the window to its end, and an entry whose recording does not replay is marked so in the
# table instead of stopping the game. Waits only for the program to end.
#   scores_smoke.sh PROGRAM_FOLDER
set -u
bin=$1
work=$(mktemp -d)
fail() {
  echo "scores smoke: $*" >&2
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
  exit 1
}
. "$(dirname "$0")/x_server.sh"
start_x_server "${SMOKE_FIRST_DISPLAY:-192}" 1024x768

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=/nonexistent ASAN_OPTIONS=detect_leaks=0 \
  SDL_AUDIODRIVER=dummy
folder=$XDG_DATA_HOME/bellfire
mkdir -p "$folder/recordings"
# Two games of the title alone (no sound warning box), as the table keeps them.
"$bin/bellfire-sim" --seed 1 --frames 300 --record "$folder/recordings/good.rec" >/dev/null 2>&1 ||
  fail "cannot record"
"$bin/bellfire-sim" --seed 1 --frames 200 --record "$folder/recordings/bad.rec" >/dev/null 2>&1 ||
  fail "cannot record"
sed -i "s/^final 200 stop state=[0-9a-f]*/final 200 stop state=0000000000000000/" "$folder/recordings/bad.rec"
"$bin/reseal_recording" "$folder/recordings/bad.rec" >/dev/null 2>&1 || fail "cannot reseal"
cat >"$folder/scores" <<'TABLE'
bellfire-scores 1
name ABC
entry 5000 clear 2027-01-04T10:00:00Z 700 149 plain ABC good.rec ok
entry 300 2 2027-01-04T11:00:00Z 90 149 clean XYZ bad.rec ok
TABLE

out=$("$bin/bellfire" --scores) || fail "--scores failed"
echo "$out" | grep -q '^ 1       5000  clear  2027-01-04 10:00' || fail "--scores printed: $out"
echo "$out" | grep -q '^ 2        300  2 .* clean  XYZ$' || fail "--scores printed: $out"

timeout 60 "$bin/bellfire" --watch 1 >"$work/watch1.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "--watch 1 ended with $status: $(cat "$work/watch1.out")"

timeout 60 "$bin/bellfire" --watch 2 >"$work/watch2.out" 2>&1 &
watch=$!
# The desync box: closed with Return once it shows (its window is the event waited for).
box=""
for _ in $(seq 600); do
  box=$(xwininfo -root -children 2>/dev/null | awk '/"Bellfire replay"/ {print $1}' | head -n 1)
  [ -n "$box" ] && break
  kill -0 "$watch" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || fail "no box about the desync"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
wait "$watch"
status=$?
[ "$status" -eq 1 ] || fail "--watch 2 of a recording that goes differently ended with $status"
grep -q "desync" "$work/watch2.out" || fail "no desync said: $(cat "$work/watch2.out")"
"$bin/bellfire" --scores | grep -q "XYZ  (its recording does not replay)" ||
  fail "the entry is not marked: $("$bin/bellfire" --scores)"

# A damaged recording: refused with its reason, marked, status 2.
echo "garbage" >"$folder/recordings/good.rec"
timeout 60 "$bin/bellfire" --watch 1 >"$work/watch3.out" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "--watch of a damaged recording ended with $status"
"$bin/bellfire" --scores | grep -q "ABC  (its recording does not replay)" || fail "not marked"
"$bin/bellfire" --watch 3 2>&1 | grep -q "the score table has 2 entries" || fail "--watch 3"

stop_x_server
rm -rf "$work"
echo "scores smoke: ok"
