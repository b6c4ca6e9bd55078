#!/usr/bin/env bash
# Fresh machine to result: installs, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/app/vantora "$@"
