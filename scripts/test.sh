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
# Leak reports from Qt's and fontconfig's one-time allocations are not ours to fix.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The suites mostly wait (for the quote server, for timers): twice as many run as there are
# processors.
ctest --preset asan -j "$((JOBS * 2))" "$@"
