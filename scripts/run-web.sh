#!/usr/bin/env bash
# Builds the web page and the server, then hosts the game for every phone on this network: one
# vantora-server on 0.0.0.0:7770 serves the page (build-web/site) and the rooms on the same port.
# VANTORA_WEB_PORT picks another port; extra arguments go to vantora-server (for example
# --backend-listen 0.0.0.0:7772 --database build-web/backend.db for accounts). Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
port="${VANTORA_WEB_PORT:-7770}"

if [[ ! -f scripts/build-web.sh ]]; then
    echo "run-web.sh: scripts/build-web.sh is missing, and it builds the page this script serves." >&2
    exit 1
fi
bash scripts/build-web.sh
VANTORA_BUILD_TARGET=vantora-server bash scripts/build.sh
if [[ ! -f "$site/index.html" ]]; then
    echo "run-web.sh: scripts/build-web.sh finished but left no $site/index.html." >&2
    exit 1
fi

# Every IPv4 address of this machine but the loopback one: a phone on the same network reaches one.
addresses=()
if command -v ip >/dev/null; then
    mapfile -t addresses < <(ip -4 -o addr show scope global | awk '{ split($4, a, "/"); print a[1] }')
else
    for address in $(hostname -I 2>/dev/null); do
        [[ "$address" == *.*.*.* ]] && addresses+=("$address")
    done
fi
echo "Hosting the game on port $port. Open on a phone on the same network:"
for address in "${addresses[@]}"; do
    echo "    http://$address:$port/"
done
if [[ ${#addresses[@]} -eq 0 ]]; then
    echo "    (this machine has no IPv4 address on a network; only http://127.0.0.1:$port/ works)"
fi
echo "On this machine: http://127.0.0.1:$port/"
exec "${VANTORA_BUILD_DIR:-build}/server/vantora-server" --listen "0.0.0.0:$port" --web-root "$site" "$@"
