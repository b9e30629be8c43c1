#!/usr/bin/env bash
# manual.sh catches each way the manual pages and the README drift from the programs: each case
# changes a copy of them in one way, and the check must fail and say what it found.
#   manual_faults.sh PROGRAM_FOLDER SOURCE_FOLDER
set -euo pipefail
bin=$1
src=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Each case three words: the file, the sed script that changes it, what the check must say.
cases=(
  packaging/bellfire.6.in '/^\.RB \[ \\-\\-clean\\-drawing \]/a .RB [ \\-\\-no\\-taskbar ]'
  'SYNOPSIS: --no-taskbar twice in one form'
  packaging/bellfire.6.in '/^\.SH OPTIONS/a .TP\n.B \\-\\-scale\nAgain.'
  'OPTIONS: --scale is the tag of 2 entries'
  packaging/bellfire.6.in '/^Show the options and exit\./{n;d}'
  'OPTIONS: an entry without its .TP, run into the one before: .B \-\-version'
  packaging/bellfire.6.in '/^\.BI \\-\\-record " FILE"/d'
  'OPTIONS: --record is the tag of 0 entries'
  packaging/bellfire.6.in 's/\\-\\-windowed$/\\-\\-window/'
  'OPTIONS: --window, which'
  packaging/bellfire.6.in 's/^\.BR taskbar " (default " true :/.BR inbar " (default " true :/'
  'SETTINGS: [window] does not name taskbar'
  packaging/bellfire.6.in 's/^\.BR taskbar " (default " true :/.BR taskbar " (default " true ),\n.BR frameless " (default " false :/'
  'SETTINGS: [window] describes frameless'
  packaging/bellfire.6.in 's/^\.B \[sound\]$/.B [noise]/'
  'SETTINGS: no entry [sound]'
  packaging/bellfire-sim.6.in '/^\.B \\-\\-follow$/d'
  'bellfire-sim.6.in OPTIONS: --follow is the tag of 0 entries'
  packaging/bellfire-sim.6.in 's/^\.RB \[ \\-\\-follow \]$/.RB [ \\-\\-follow ] [ \\-\\-frobnicate ]/'
  'SYNOPSIS: --frobnicate, which the program does not have'
  README.md 's/^             \[--language ja|en\] /             /'
  'README.md bellfire: no --language'
  README.md '/^    pause-on-focus-loss = true/a \    frameless = false'
  'README.md settings: [window] frameless, a setting the program does not have'
  README.md '/^    music-volume = 100/d'
  'README.md settings: no [sound] music-volume'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  file=${cases[i]}
  script=${cases[i + 1]}
  expected=${cases[i + 2]}
  rm -rf "$work/src"
  mkdir -p "$work/src/packaging"
  cp "$src"/packaging/*.in "$work/src/packaging/"
  cp "$src/README.md" "$work/src/"
  sed -i -e "$script" "$work/src/$file"
  if cmp -s "$src/$file" "$work/src/$file"; then
    echo "case '$expected': the change did not apply to $file"
    status=1
    continue
  fi
  if out=$("$here/manual.sh" "$bin" "$work/src" 2>&1); then
    echo "case '$expected': the check passed"
    status=1
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "case '$expected': the check said instead:"
    echo "$out"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$((${#cases[@]} / 3)) drifts of the manual and the README caught"
exit "$status"
