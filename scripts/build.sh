#!/usr/bin/env bash
# Configures and builds into $VANTORA_BUILD_DIR (default: build) with warnings as errors; extra arguments
# go to CMake (-DVANTORA_WERROR=OFF turns that off). $VANTORA_BUILD_TARGET builds that target alone.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VANTORA_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja "${launcher[@]}" -DVANTORA_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" ${VANTORA_BUILD_TARGET:+--target "$VANTORA_BUILD_TARGET"}
