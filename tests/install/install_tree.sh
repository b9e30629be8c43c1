#!/usr/bin/env bash
# Installs the build into a scratch folder with DESTDIR and checks the installed game: the files
# the generator wrote, unchanged; the simulator running every stage from another working folder;
# a program folder without the game's files; the menu entry, icons, metadata and man pages; and
# uninstalling, also of an install to another DESTDIR.
#   install_tree.sh CMAKE BUILD_DIR GAME_FILE_LIST SOURCE_DIR
set -euo pipefail
cmake=$1
build=$2
list=$3
source_dir=$4

source "$(dirname "$0")/scratch.sh"
root=$scratch/root
prefix=$root/usr

# A folder the install also puts files in, already there with a file of someone else's.
mkdir -p "$prefix/share/applications"
echo other > "$prefix/share/applications/other.desktop"
DESTDIR=$root "$cmake" --install "$build" --prefix /usr > "$scratch/install.log"

for program in bellfire bellfire-sim; do
  [ -x "$prefix/games/$program" ] || fail "games/$program is not installed"
done

# The game's files: exactly the generated ones, with their names and sub-folders.
data=$prefix/share/bellfire
sort "$list" > "$scratch/expected"
(cd "$data" && find . -type f | sed 's|^\./||' | sort) > "$scratch/installed"
diff "$scratch/expected" "$scratch/installed" || fail "share/bellfire differs from the generated files"
while IFS= read -r file; do
  cmp -s "$build/bin/$file" "$data/$file" || fail "share/bellfire/$file differs from the built one"
done < "$scratch/expected"
echo "share/bellfire: $(wc -l < "$scratch/expected") files"

# The installed simulator from another working folder: stage 1 for 300 frames, and the start of
# every other stage (each loads all its pictures and starts its music).
# A damaged picture beside the programs is not the game's: the installed game reads its own.
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
echo "not a picture" > "$prefix/games/自分の飛行機.JPG"
"$prefix/games/bellfire-sim" --screen 1 --seed 1 --frames 300 > stage1.json || fail "stage 1 failed"
rm "$prefix/games/自分の飛行機.JPG"
grep -q '^{"frame":300,"screen":"Form2"' stage1.json || fail "stage 1 did not run 300 frames"
for stage in 2 3 4 5 6 7; do
  "$prefix/games/bellfire-sim" --screen "$stage" --seed 1 --frames 20 > /dev/null ||
    fail "stage $stage failed"
done

# A program folder without the game's files and no share folder beside it: the title shows its
# built-in pictures; the first stage stops, naming the picture it misses.
mkdir -p "$scratch/lonely/bin"
cp "$prefix/games/bellfire-sim" "$scratch/lonely/bin/"
"$scratch/lonely/bin/bellfire-sim" --screen title --frames 50 > /dev/null || fail "title failed"
status=0
"$scratch/lonely/bin/bellfire-sim" --screen 1 --frames 5 > /dev/null 2> lonely.err || status=$?
[ "$status" = 1 ] || fail "stage 1 without its files gave exit status $status, not 1"
grep -q '"自分の飛行機.JPG"' lonely.err || fail "no message naming the missing picture: $(cat lonely.err)"

# The menu entry: valid, its program installed, its icon at every size.
desktop=$(ls "$prefix"/share/applications/*.Bellfire.desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "categories"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/games/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
png_size() {  # width and height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}
for size in 48 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no $size px icon"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"

# The metadata: valid, and (checked with the whole tree) launching the installed menu entry.
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate: $metainfo"
appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli validate-tree"

# The man pages: compressed in their sections, formatted without a warning.
for page in man6/bellfire.6.gz man6/bellfire-sim.6.gz; do
  [ -f "$prefix/share/man/$page" ] || fail "no $page"
  warnings=$(gzip -dc "$prefix/share/man/$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
# The copyright file in the machine-readable format, and the changelog.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$prefix/share/doc/bellfire/copyright" || fail "copyright is not in the machine-readable format"
gzip -t "$prefix/share/doc/bellfire/changelog.gz" || fail "changelog.gz is not a gzip file"

# One version and date, the changelog's top entry's, everywhere: the programs, their recordings,
# the manual pages' headers, the metadata's newest release (which lists every changelog entry).
changelog=$source_dir/debian/changelog
version=$(sed -n '1s/^bellfire (\([^)]*\)).*/\1/p' "$changelog")
date=$(date -u -d "$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$changelog")" +%F)
for program in bellfire bellfire-sim; do
  [ "$("$prefix/games/$program" --version)" = "$program $version" ] || fail "$program --version"
done
"$prefix/games/bellfire-sim" --screen 1 --seed 1 --frames 60 --record "$scratch/made.txt" > /dev/null ||
  fail "recording a run"
[ "$(sed -n 2p "$scratch/made.txt")" = "version $version" ] || fail "a recording's $(sed -n 2p "$scratch/made.txt")"
for page in bellfire bellfire-sim; do
  gzip -dc "$prefix/share/man/man6/$page.6.gz" | head -1 | grep -qF "\"$date\" \"Bellfire $version\"" ||
    fail "$page.6 is not of version $version, $date"
done
grep '<release ' "$metainfo" | head -1 | grep -qF "<release version=\"$version\" date=\"$date\"/>" ||
  fail "the newest release in $metainfo is not $version of $date"
[ "$(grep -c '<release ' "$metainfo")" = "$(grep -c '^bellfire (' "$changelog")" ] ||
  fail "the metadata's releases are not the changelog's"

# The same install into a second staging folder; uninstalling with its DESTDIR removes it all,
# files and the folders the install made, and leaves the first untouched.
other=$scratch/other
DESTDIR=$other "$cmake" --install "$build" --prefix /usr > "$scratch/install-other.log"
DESTDIR=$other "$cmake" --build "$build" --target uninstall > "$scratch/uninstall.log" ||
  { cat "$scratch/uninstall.log"; fail "uninstall"; }
[ ! -e "$other" ] || fail "left after uninstalling: $(find "$other" | head)"
[ -x "$prefix/games/bellfire" ] || fail "uninstalling the second install touched the first"

# Uninstalling the first: what it installed goes, and the folders it made; the folder that was
# there before stays, with its own file.
DESTDIR=$root "$cmake" --build "$build" --target uninstall > "$scratch/uninstall.log" ||
  { cat "$scratch/uninstall.log"; fail "uninstall"; }
left=$(cd "$root" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop " ] ||
  fail "left after uninstalling: $left"
echo "install tree complete"
