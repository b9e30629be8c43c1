#!/usr/bin/env bash
# Every #include "..." of the game's code names a file of its own layer or of one below it:
#   assets < host < platform < engine < stages < shell
# where assets is the built-in pictures' header, data with no code below it; the asset generators
# use host/checksum.h and their own folder's files only.
# A header included up the layers may link (inline code needs no library), so it is checked here.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
allowed() {
  case $1 in
    host) echo "assets host" ;;
    platform) echo "assets host platform" ;;
    engine) echo "assets host platform engine" ;;
    stages) echo "assets host platform engine stages" ;;
    shell) echo "host platform engine stages shell assets" ;;
  esac
}
bad=0
for layer in host platform engine stages shell; do
  ok=$(allowed $layer)
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
    top=${target%%/*}
    [[ $target == */* ]] || continue  # a file beside it
    if [[ " $ok " != *" $top "* ]]; then
      echo "$file:$line: $layer includes $target"
      bad=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$layer" || true)
done
while IFS=: read -r file line text; do
  target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
  if [[ $target == */* && $target != host/checksum.h && $target != ../* ]]; then
    echo "$file:$line: an asset generator includes $target"
    bad=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' assets/gen || true)
if [[ $bad == 0 ]]; then echo "every include keeps to its layer"; fi
exit $bad
