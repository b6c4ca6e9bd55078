#!/usr/bin/env bash
# Fresh machine to result: installs, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir "${VANTORA_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
