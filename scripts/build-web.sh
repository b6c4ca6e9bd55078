#!/usr/bin/env bash
# Builds the browser version of the game into build-web/ and its site into build-web/site/ (the page, its
# manifest, service worker and icons, the game's script, WebAssembly and data), after building the
# libraries it needs (scripts/install-web-deps.sh, cached). Serve build-web/site/ and open it in a browser.
#
# Usage: bash scripts/build-web.sh [BUILD_DIR]   (CMAKE_BUILD_PARALLEL_LEVEL sets the jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
prefix=${VANTORA_WEB_PREFIX:-$HOME/.cache/vantora-web}

bash scripts/install-web-deps.sh
# Debian's emscripten optimises with a JavaScript minifier that needs Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Each package from the prefix by name: emscripten's own sysroot has an SDL2 package of its port, which
# would download its sources.
packages=()
for name in SDL2 SDL2_ttf SDL2_image SDL2_mixer nlohmann_json CLI11 GTest; do
    packages+=("-D${name}_DIR=$prefix/lib/cmake/$name")
done
# -Os: the first visit downloads the WebAssembly, and -Os also compiles faster than -O3.
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel "${packages[@]}" \
    -DVANTORA_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target vantora_site
echo "build-web: the site is in $build/site"
