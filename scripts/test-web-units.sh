#!/usr/bin/env bash
# Builds the unit tests that need no window, server or other process (platform, rules, dealings, computer
# opponent, online, windows, ui, rooms and protocol) for the browser's WebAssembly and runs them under node.
# They share build-web/ with the game (scripts/build-web.sh), so its libraries are compiled once.
#
# Usage: bash scripts/test-web-units.sh [BUILD_DIR] [-- GTEST_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-web
if [[ $# -gt 0 && $1 != -- ]]; then
    build=$1
    shift
fi
[[ ${1:-} != -- ]] || shift

if [[ ! -f $build/CMakeCache.txt ]]; then
    bash scripts/build-web.sh "$build"
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --build "$build" --target vantora_web_tests
# Node 18 and later carry a fetch of their own, which emscripten's runtime mistakes for a browser's.
node_flags=()
if node --no-experimental-fetch -e '' 2>/dev/null; then
    node_flags=(--no-experimental-fetch)
fi
# Left out: in the browser build the data and the preferences have fixed places in the page's file system
# (no environment overrides them), and node gives the program no standard error it could redirect.
native_only=DebugLogTest.DefaultSinkWritesOnePrefixedLinePerMessageToStderr
native_only+=:PreferenceStoreDefaultPathTest.FollowsTheEnvironment
native_only+=:ResourcesDataDirTest.EnvironmentOverridesTheSourceDataDirectoryWhenNotEmpty
node "${node_flags[@]}" "$build/tests/vantora_web_tests.js" "--gtest_filter=-$native_only" "$@"
