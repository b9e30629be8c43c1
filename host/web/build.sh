#!/usr/bin/env bash
# Builds the browser page into build-web/page/: the game compiled to WebAssembly with Emscripten,
# its generated pictures, sounds and music, and the page around it.
#
#   host/web/build.sh [BUILD_FOLDER]      (default: build-web beside this repository's top)
#
# The libraries the game uses (SDL2, SDL2_mixer, SDL2_ttf, FreeType, libjpeg-turbo, inih) are
# compiled for wasm from Debian's own source packages, fetched with apt-get through a source
# list of the build folder's own (the mirror is the one this machine's apt already uses), built
# once and kept in BUILD_FOLDER/prefix. The music, which the desktop synthesises from its MIDI
# files as it plays, is synthesised here once, natively and by the desktop's own synthesiser
# with the same sound font, and compressed for the page.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$top/build-web}" && cd "${1:-$top/build-web}" && pwd)
jobs=${BELLFIRE_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
prefix=$out/prefix
# The native build the page's files come from: its own, or an optimised build of the game that
# is there anyway (BELLFIRE_WEB_NATIVE, as ./setup.sh test gives it), which then only adds the
# music's renderer.
native=$(mkdir -p "${BELLFIRE_WEB_NATIVE:-$out/native}" && cd "${BELLFIRE_WEB_NATIVE:-$out/native}" && pwd)

# Emscripten's tools run on node; where node is not Debian's, they need to be shown Debian's
# python and node modules.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Emscripten keeps the system libraries it builds in its cache: a user who cannot write
# Debian's takes a copy of it in the build folder.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  if [ ! -d "$out/emcache" ]; then cp -r /usr/share/emscripten/cache "$out/emcache"; fi
  export EM_CACHE=$out/emcache
fi

say() { echo "web: $*" >&2; }

# --- Library sources, from Debian ----------------------------------------------------------
fetch_sources() {
  local srcapt=$out/srcapt
  mkdir -p "$srcapt/lists/partial" "$out/src"
  local mirror
  mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
           awk '{print $1}' | grep -v -- '-security' | head -n 1 || true)
  if [ -z "$mirror" ]; then
    mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
             /etc/apt/sources.list 2>/dev/null | grep -v -- '-security' | head -n 1 || true)
  fi
  [ -n "$mirror" ] || { say "no Debian mirror found in the machine's apt sources"; exit 1; }
  cat > "$srcapt/src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  local o=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$srcapt"
           -o "Dir::State::Lists=$srcapt/lists" -o Dir::Cache=$srcapt/cache)
  apt-get "${o[@]}" -q update >/dev/null
  (cd "$out/src" && apt-get "${o[@]}" -q source --download-only "$@" >/dev/null 2>&1)
  local dsc
  for dsc in "$out"/src/*.dsc; do
    local name
    name=$(sed -n 's/^Source: //p' "$dsc")
    local version
    version=$(sed -n 's/^Version: //p' "$dsc" | head -n 1)
    version=${version#*:}
    local upstream=${version%-*}
    [ -d "$out/src/$name-$upstream" ] || (cd "$out/src" && dpkg-source -x "$(basename "$dsc")" >/dev/null)
  done
}

src_of() { ls -d "$out"/src/"$1"-[0-9]*/ | head -n 1; }

cmake_lib() {  # NAME SOURCE_PACKAGE CMAKE_ARGS...
  local name=$1 package=$2
  shift 2
  [ -f "$out/lib/$name.done" ] && return 0
  say "building $name for wasm"
  local src
  src=$(src_of "$package")
  rm -rf "$out/lib/$name"
  emcmake cmake -S "$src" -B "$out/lib/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$out/lib/$name.log" 2>&1
  cmake --build "$out/lib/$name" -j "$jobs" >>"$out/lib/$name.log" 2>&1
  cmake --install "$out/lib/$name" >>"$out/lib/$name.log" 2>&1
  touch "$out/lib/$name.done"
}

build_libraries() {
  mkdir -p "$out/lib" "$prefix"
  local wanted=(libsdl2 libsdl2-mixer libsdl2-ttf freetype libjpeg-turbo libinih)
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    ls -d "$out"/src/"$p"-[0-9]*/ >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] || { say "fetching the sources of ${missing[*]} from Debian"; fetch_sources "${missing[@]}"; }
  cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake_lib jpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    `# wasm32: CMake's size probe misreads Emscripten's output` \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  cmake_lib freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_lib sdl2-ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  cmake_lib sdl2-mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  # inih is one C file: compiled into the game itself (host/web/CMakeLists.txt).
  mkdir -p "$prefix/src"
  cp "$(src_of libinih)/ini.c" "$(src_of libinih)/ini.h" "$prefix/src/"
}

# --- The native part: the game's generated files, the music synthesiser, the simulator ------
build_native() {
  say "building the game's files natively"
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release -DBELLFIRE_TESTS=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target bellfire_assets bellfire-render-music \
    bellfire-sim >/dev/null
}

# --- The page's file system: the game's files, the fonts, the music ----------------------
stage_files() {
  local files=$out/files
  local bin=$native/bin
  mkdir -p "$files/game" "$files/music"
  # The game's own files, as the generator listed them.
  local name
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    mkdir -p "$files/game/$(dirname "$name")"
    cmp -s "$bin/$name" "$files/game/$name" 2>/dev/null || cp "$bin/$name" "$files/game/$name"
  done < "$native/assets/assets.stamp"
  # Each MIDI piece as the desktop's synthesiser plays it, named by its file's checksum.
  local mid
  for mid in "$bin"/*.mid; do
    local sum
    sum=$(/usr/bin/python3 -c 'import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)' "$mid")
    if [ ! -f "$files/music/$sum.ogg" ]; then
      say "synthesising $(basename "$mid")"
      "$native/bin/bellfire-render-music" "$mid" "$out/music.wav"
      oggenc -Q -q 6 -o "$files/music/$sum.ogg.tmp" "$out/music.wav"
      mv "$files/music/$sum.ogg.tmp" "$files/music/$sum.ogg"
      rm -f "$out/music.wav"
    fi
  done
  # The IPA Gothic fonts, where the desktop finds them, cut down to the characters the game can
  # show: every character of its texts (they are all in its code) and printable ASCII.
  local fonts=$files/usr/share/fonts/opentype/ipafont-gothic
  mkdir -p "$fonts"
  local chars=$out/font-chars.txt
  cat "$top"/shell/*.cpp "$top"/engine/*.cpp "$top"/stages/*.cpp "$top"/platform/*.cpp \
      "$top"/host/common/*.cpp "$top"/host/sdl/*.cpp > "$chars"
  local font
  for font in ipag.ttf ipagp.ttf; do
    if [ ! -f "$fonts/$font" ] || [ "$chars" -nt "$fonts/$font" ]; then
      /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/opentype/ipafont-gothic/$font" \
        --text-file="$chars" --unicodes=U+0020-007E --hinting --notdef-outline \
        --output-file="$fonts/$font"
    fi
  done
  touch "$files.stamp"
}

# --- The game for wasm, and the page ------------------------------------------------------
build_page() {
  say "compiling the game for the page"
  emcmake cmake -S "$top" -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DBELLFIRE_TESTS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBELLFIRE_WEB_ASSETS="$native/assets" -DBELLFIRE_WEB_FILES="$out/files" \
    >"$out/game.log" 2>&1 || { cat "$out/game.log" >&2; exit 1; }
  cmake --build "$out/game" -j "$jobs" --target bellfire >>"$out/game.log" 2>&1 ||
    { tail -n 40 "$out/game.log" >&2; exit 1; }
  mkdir -p "$out/page"
  local f
  for f in bellfire.js bellfire.wasm bellfire.data; do cp "$out/game/bin/$f" "$out/page/$f"; done
  cp "$top/web/index.html" "$top/web/page.js" "$out/page/"
  say "the page is in $out/page/"
}

case "${BELLFIRE_WEB_STEP:-all}" in
  libraries) build_libraries ;;
  all)
    build_libraries
    build_native
    stage_files
    build_page
    ;;
esac
