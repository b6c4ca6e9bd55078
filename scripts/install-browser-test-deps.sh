#!/usr/bin/env bash
# What the browser tests and the web figures run on: Debian's chromium (as root, when it is missing) and
# the pinned playwright-core in tests/web (again only when its lock file changed).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi
if [[ ! -f tests/web/node_modules/.package-lock.json ||
    tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error >/dev/null
fi
