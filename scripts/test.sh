#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer (clang;
# the same build holds the fuzz targets) and runs the whole test suite offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
source scripts/sanitizer-env.sh
# The suites mostly wait (for the quote server, for timers): twice as many run as there are
# processors.
ctest --preset asan -j "$((JOBS * 2))" "$@"
