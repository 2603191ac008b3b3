#!/usr/bin/env bash
# Builds the threaded suites (the recalculation pool, the data feed, the chart services, the alerts) with
# ThreadSanitizer and runs them. Only their targets are built. Left out for now (GTEST_FILTER in the
# test preset): the cases with the quote server as a child process, where ThreadSanitizer reports
# fields its lock guards as if the lock were new (under study).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --preset tsan -j "$((JOBS * 2))" "$@"
