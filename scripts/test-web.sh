#!/usr/bin/env bash
# Plays the web build in headless Chromium in a phone's emulation against a native vantora-server that
# serves it (build/server/vantora-server with --web-root build-web/site): the flows are in
# tests/web/browser-tests.mjs. Screenshots of every step go to build-web/browser-shots/.
# Needs the native build (scripts/build.sh) and the web build (scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
server="${VANTORA_BUILD_DIR:-build}/server/vantora-server"
site="build-web/site"
shots="build-web/browser-shots"
[[ -x $server ]] || { echo "test-web: no $server: run scripts/build.sh first" >&2; exit 1; }
[[ -f $site/index.html ]] || { echo "test-web: no $site/index.html: run scripts/build-web.sh first" >&2; exit 1; }
bash scripts/install-browser-test-deps.sh
rm -rf "$shots"
node tests/web/browser-tests.mjs --server "$server" --site "$site" --shots "$shots"
