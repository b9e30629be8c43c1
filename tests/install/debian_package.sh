#!/usr/bin/env bash
# The release as a Debian maintainer makes it: the release tarball of the working tree's tracked
# files, the Debian source and binary packages built from it with dpkg-buildpackage, lintian on
# all of them, and a second build elsewhere, later, with another umask and locale, that must give
# the same bytes.
#   debian_package.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2

source "$(dirname "$0")/scratch.sh"

if ! git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  echo "$source_dir is not a git checkout: no release tarball to build from"
  exit 77
fi
arch=$(dpkg --print-architecture)
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

# The tarball: exactly the tracked files, in bellfire-VERSION/.
tarball=$("$source_dir/packaging/dist.sh" --worktree "$scratch")
[ "$(basename "$tarball")" = "bellfire-$version.tar.gz" ] || fail "tarball named $tarball"
tar -tzf "$tarball" | grep -v '/$' | sort > "$scratch/in-tarball"
git -C "$source_dir" ls-files | sed "s|^|bellfire-$version/|" | sort > "$scratch/tracked"
diff "$scratch/tracked" "$scratch/in-tarball" > /dev/null ||
  fail "the tarball is not the tracked files: $(diff "$scratch/tracked" "$scratch/in-tarball" | head)"
echo "$(basename "$tarball"): $(stat -c %s "$tarball") bytes, $(wc -l < "$scratch/in-tarball") files"

# build DIR UMASK LOCALE ARGS...: unpacks the tarball in DIR (its files dated now) and builds there.
build() {
  local dir=$1 mask=$2 locale=$3
  shift 3
  mkdir -p "$dir"
  tar -xzmf "$tarball" -C "$dir"
  (cd "$dir/bellfire-$version" && umask "$mask" &&
     LC_ALL=$locale DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc "$@") \
    > "$dir/build.log" 2>&1 || { tail -40 "$dir/build.log"; fail "dpkg-buildpackage $* in $dir"; }
  # This is the optimised build with Debian's flags: no warning from the compiler, CMake or dpkg.
  if grep -i -B3 -A3 'warning:' "$dir/build.log"; then
    fail "warnings in the package build (above)"
  fi
}

# The source and binary packages, in the C locale (the game's files have Japanese names).
first=$scratch/first
build "$first" 022 C
for file in "bellfire_$version.dsc" "bellfire_$version.tar.xz" "bellfire_${version}_$arch.deb" \
            "bellfire_${version}_$arch.changes" "bellfire_${version}_$arch.buildinfo"; do
  [ -f "$first/$file" ] || fail "no $file: $(ls "$first")"
done
deb=$first/bellfire_${version}_$arch.deb
dpkg-deb -I "$deb" > "$scratch/info"
depends=$(sed -n 's/^ Depends: //p' "$scratch/info")
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libjpeg62-turbo \
               timgm6mb-soundfont fonts-ipafont-gothic; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
grep -q '^ Version: '"$version"'$' "$scratch/info" || fail "not version $version: $(cat "$scratch/info")"
dpkg-deb -c "$deb" > "$scratch/contents"
for file in ./usr/games/bellfire ./usr/games/bellfire-sim ./usr/share/bellfire/Get.wav \
            ./usr/share/bellfire/Music1.mid ./usr/share/bellfire/stage7/ \
            ./usr/share/applications/ ./usr/share/metainfo/ ./usr/share/icons/hicolor/256x256/apps/ \
            ./usr/share/man/man6/bellfire.6.gz ./usr/share/man/man6/bellfire-sim.6.gz \
            ./usr/share/doc/bellfire/copyright ./usr/share/doc/bellfire/changelog.gz; do
  grep -qF " $file" "$scratch/contents" || fail "the package lacks $file"
done
# Folders and files as Debian has them, whatever the umask was.
awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ || $2 != "root/root"' "$scratch/contents" |
  grep . && fail "files or folders with other modes or owners"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(grep -c -v '/$' "$scratch/contents") files"

# The changes file lists the source package and the binary ones: lintian checks them all.
lintian --pedantic --fail-on error,warning "$first/bellfire_${version}_$arch.changes" \
  > "$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports errors or warnings"
echo "lintian: $(grep -c '^[IPX]: ' "$scratch/lintian.log" || true) informational tags, no error or warning"

# The same tarball built again: another path, later, another umask and locale, the binary
# packages only. Every package must be the same to the byte.
second=$scratch/second/at/a/longer/path
build "$second" 002 C.UTF-8 -b
(cd "$first" && sha256sum ./*.deb) > "$scratch/first.sums"
(cd "$second" && sha256sum ./*.deb) > "$scratch/second.sums"
cat "$scratch/first.sums"
diff "$scratch/first.sums" "$scratch/second.sums" ||
  fail "the second build differs from the first"
echo "two builds, the same packages"
