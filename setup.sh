#!/usr/bin/env bash
# Sets up everything Bellfire needs on Debian 12, builds it, and then plays or tests it.
#   ./setup.sh play   install what is missing, build, start the game
#   ./setup.sh test   install what is missing, build with sanitizers, run every test; build with
#                     clang and run the headless tests; build the optimised game; build the
#                     browser page and test it in a headless chromium
#   ./setup.sh web    install what is missing, build the browser page, serve it on the loopback
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-play}
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev
  libfluidsynth-dev libinih-dev
  libjpeg62-turbo-dev libcairo2-dev libgtest-dev
  fonts-ipafont-gothic timgm6mb-soundfont
)
if [ "$mode" = test ] || [ "$mode" = web ]; then
  # The browser page: Emscripten, the tools that fetch and unpack Debian's library sources, the
  # music's compression, the fonts' cutting down, and chromium for its tests.
  packages+=(emscripten node-acorn dpkg-dev vorbis-tools python3-fonttools fluidsynth chromium)
fi
if [ "$mode" = test ]; then
  # The smoke test of the real window runs under a virtual X server; SDL's own message box
  # draws with the X core fonts.
  packages+=(xvfb xdotool imagemagick x11-utils xfonts-base)
  # The install checks validate the menu entry, the metadata and the man pages; the package check
  # builds the Debian packages (debian/control's Build-Depends, with debhelper) and lints them.
  packages+=(desktop-file-utils appstream groff-base lintian debhelper pkgconf libjpeg-dev
             libwayland-dev libfreetype-dev)
  # The fullscreen test also runs under a window manager, as on a desktop; the desktop test closes
  # and maximises the window through one with wmctrl (openbox, whose maximise is not fullscreen).
  packages+=(evilwm wmctrl openbox)
  # The window test sets the desktop's scale with xrdb and reads the cursor through XFIXES; the
  # Wayland test runs the game under weston, nested in the virtual X server.
  packages+=(x11-xserver-utils libxfixes-dev weston)
  # The fuzz targets: clang with libFuzzer's runtime (compiler-rt).
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "$0: installing ${missing[*]} needs root or sudo" >&2; exit 1; }
    sudo="sudo"
  fi
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = test ] && ! dpkg-checkbuilddeps > /dev/null 2>&1; then
  echo "$0: the Build-Depends of debian/control are not all installed:" >&2
  dpkg-checkbuilddeps >&2 || true
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
case "$mode" in
  play)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBELLFIRE_TESTS=OFF
    cmake --build build -j "$jobs"
    exec ./build/bin/bellfire
    ;;
  test)
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBELLFIRE_SANITIZE=ON \
      -DBELLFIRE_WERROR=ON
    cmake --build build-test -j "$jobs"
    (cd build-test && ctest --output-on-failure -j "$jobs")
    # The same code built by clang, warnings as errors, with the headless suites run on it; and
    # the optimised build that players make, warnings as errors too.
    CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DBELLFIRE_WERROR=ON
    cmake --build build-clang -j "$jobs"
    (cd build-clang && ctest --output-on-failure -j "$jobs" -L 'engine|foundation|sim|replays|assets')
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBELLFIRE_TESTS=OFF -DBELLFIRE_WERROR=ON
    cmake --build build-release -j "$jobs"
    # Every fuzz target for 20 s: a new crash fails the run.
    tests/fuzz/run.sh 20
    # The browser page, in a headless chromium (its wasm libraries are built once, in build-web/).
    BELLFIRE_WEB_NATIVE=build-release host/web/build.sh build-web
    /usr/bin/python3 tests/web/page_test.py build-web/page tests/replays/title-stage1.txt \
      build-release/bin/bellfire-sim
    ;;
  web)
    host/web/build.sh build-web
    echo "Bellfire in a browser: http://127.0.0.1:8000/ (Ctrl+C stops the server)"
    exec /usr/bin/python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/page
    ;;
  *)
    echo "usage: $0 play|test|web" >&2
    exit 2
    ;;
esac
