#!/usr/bin/env bash
# The web build's figures (bench/web/web-figures.mjs): first and second visit transfer, load to the first
# title frame, frame time of a running match in headless Chromium. Needs the native and the web build;
# writes build-web/web-figures.json beside printing them.
set -euo pipefail
cd "$(dirname "$0")/.."
server="${VANTORA_BUILD_DIR:-build}/server/vantora-server"
site="build-web/site"
[[ -x $server ]] || { echo "bench-web: no $server: run scripts/build.sh first" >&2; exit 1; }
[[ -f $site/index.html ]] || { echo "bench-web: no $site/index.html: run scripts/build-web.sh first" >&2; exit 1; }
bash scripts/install-browser-test-deps.sh
node bench/web/web-figures.mjs --server "$server" --site "$site" --json build-web/web-figures.json
