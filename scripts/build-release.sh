#!/usr/bin/env bash
# Installs what is missing and builds the optimised terminal, quote server and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
