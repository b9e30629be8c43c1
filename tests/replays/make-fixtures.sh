#!/usr/bin/env bash
# Makes the recordings kept here, which the tests replay on every run (a change of the game's
# behaviour makes them fail). After such a change, if it was meant, make them again and commit:
#   tests/replays/make-fixtures.sh [PROGRAM_FOLDER]      (default: build-test/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build-test/bin}
sim=$bin/bellfire-sim
record() {
  local name=$1
  shift
  "$sim" --record "$here/$name.txt" "$@" >/dev/null 2>"$here/$name.err" || {
    cat "$here/$name.err" >&2
    rm -f "$here/$name.err"
    exit 1
  }
  rm -f "$here/$name.err"
  echo "$name.txt: $(wc -l <"$here/$name.txt") lines"
}
keys=$here/keys
# From the program's start: the speed measurement, Space, stage 1 with moves, shots and deaths.
record title-stage1 --seed 101 --keys "$keys/title-stage1.keys" --frames 700
# The last ship lost and the game continued with Enter.
record stage2-continue --screen 2 --seed 202 --set PlayerY=400 --set Lives=1 --set Energy=0 --keys "$keys/continue.keys" --frames 400
# Stages entered directly start with the ship at the bottom of the playfield (--set PlayerY=400).
# Both bosses of stage 1 fought to the hand-over by a ship that stands still and fires: the bosses
# stay inside their roaming box all the way.
record stage1-boss-fight --screen 1 --seed 5 --set PlayerY=400 --set Lives=1000 --set StageClock=2900 --keys "$keys/fire.keys" --frames 3900
# The boss phase: the boss music starts, the first boss comes.
record stage3-boss --screen 3 --seed 303 --set PlayerY=400 --set StageClock=2900 --keys "$keys/patrol.keys" --frames 400
# The end of stage 4 hands over to stage 5.
record stage4-handover --screen 4 --seed 404 --set PlayerY=400 --set StageClock=-350 --keys "$keys/patrol.keys" --frames 550
# Stage 6 hands over to the last stage, whose barrier is under fire.
record stage6-handover --screen 6 --seed 606 --set PlayerY=400 --set StageClock=-300 --keys "$keys/patrol.keys" --frames 500
# The last stage's barrier breaks: the boss music and the final boss.
record stage7-barrier --screen 7 --seed 707 --set PlayerY=400 --set BarrierCount=480 --keys "$keys/patrol.keys" --frames 400
# Each stage whole, from its start (entered as from the stage before) through its boss to the
# hand-over, played blind: the ship fires and weaves all the time and loses lives on the way, so it
# starts with 99. Stage 7 runs through the barrier, the final boss and the ending to the program's end.
for stage in 1 2 3 4 5 6 7; do
  record stage$stage-whole --screen $stage --seed $((stage * 11)) --set Lives=99 --keys "$keys/weave.keys" --frames 8000
done
# whole-game-*.rec are two whole games from the title to the all-clear, played by a scripted player
# that watched the game's state; it is not kept here, so they cannot be made again. A change of the
# game that makes them desync needs them made again by such a player.
