#!/usr/bin/env bash
# Builds the Debian package in a scratch folder and checks its name, its dependencies (computed
# by dpkg-shlibdeps, plus the soundfont and the fonts), its files, and that lintian finds no
# error and no warning in it.
#   package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
version=$3
# The game's files have Japanese names: the archives are written in UTF-8 whatever locale the
# machine has (a fresh one may have none).
export LC_ALL=C.UTF-8

source "$(dirname "$0")/scratch.sh"

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch" > "$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$scratch/bellfire_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch")"

dpkg-deb -I "$deb" > "$scratch/info"
cat "$scratch/info"
depends=$(sed -n 's/^ Depends: //p' "$scratch/info")
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libjpeg62-turbo \
               timgm6mb-soundfont fonts-ipafont-gothic; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

dpkg-deb -c "$deb" > "$scratch/contents"
for file in ./usr/games/bellfire ./usr/games/bellfire-sim ./usr/share/bellfire/Get.wav \
            ./usr/share/bellfire/Music1.mid ./usr/share/bellfire/stage7/ \
            ./usr/share/applications/ ./usr/share/metainfo/ ./usr/share/icons/hicolor/256x256/apps/ \
            ./usr/share/man/man6/bellfire.6.gz ./usr/share/man/man1/bellfire-sim.1.gz \
            ./usr/share/doc/bellfire/copyright ./usr/share/doc/bellfire/changelog.gz; do
  grep -qF " $file" "$scratch/contents" || fail "the package lacks $file"
done
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(grep -c -v '/$' "$scratch/contents") files"

# What a Debian maintainer checks first. Informational tags stay: CPack's strip keeps the
# compiler's .comment section, a version string of a few bytes.
lintian --pedantic --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports errors or warnings"
echo "lintian: $(grep -c '^I: ' "$scratch/lintian.log") informational tags, no error or warning"
