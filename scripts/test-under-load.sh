#!/usr/bin/env bash
# The test suite under load, as a small CI machine or a busy desk meets it:
#  1. the whole suite (as scripts/test.sh runs it) ROUNDS times with HOGS processes spinning on
#     the processors beside it;
#  2. each end-to-end test program COPIES copies at once, REPEATS times (with the hogs too).
# Prints how often each test failed and fails when any did. Logs: build/asan/under-load/.
#
#   scripts/test-under-load.sh [--rounds N] [--hogs N] [--copies N] [--repeats N] [--no-build]
#                              [--only-suite | --only-e2e] [PROGRAM[:GTEST_FILTER] ...]
#
# Defaults: 3 rounds, one hog more than the processors this script may run on (4 on 3), 4 copies,
# 10 repeats, and the end-to-end programs below. Build with JOBS=N processes (as the other scripts).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=3 hogs=$(( $(nproc) + 1 )) copies=4 repeats=10 build=1 suite=1 e2e=1
programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --hogs) hogs="$2"; shift 2 ;;
    --copies) copies="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --only-suite) e2e=0; shift ;;
    --only-e2e) suite=0; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
# The programs that run the terminal against the local quote server, and the kill tests.
if [ ${#programs[@]} -eq 0 ]; then
  programs=(test_tools_e2e "test_shell:ChartEndToEnd.*:TemplateEndToEnd.*:FootprintEndToEnd.*"
            "test_pages:*EndToEnd*" "test_rates_window:*EndToEnd*" test_shell_kill test_kill)
fi

source scripts/env.sh
if [ "$build" = 1 ]; then
  scripts/install-deps.sh
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$JOBS"
fi
logs=build/asan/under-load
rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
source scripts/sanitizer-env.sh

# The hogs: busy shells, ended by their process ids when the script ends.
hog_pids=()
stop_hogs() {
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  hog_pids=()
}
trap stop_hogs EXIT
for ((i = 0; i < hogs; ++i)); do
  bash -c 'while :; do :; done' &
  hog_pids+=($!)
done
echo "== $hogs hogs running: ${hog_pids[*]}"

declare -A failures=()
note_failure() { failures["$1"]=$(( ${failures["$1"]:-0} + 1 )); }

if [ "$suite" = 1 ]; then
  for ((r = 1; r <= rounds; ++r)); do
    echo "== suite, round $r of $rounds"
    start=$(date +%s)
    ctest --preset asan -j "$((JOBS * 2))" >"$logs/suite-$r.log" 2>&1 || true
    echo "   $(grep -E 'tests passed|tests failed' "$logs/suite-$r.log" | tail -n 1) in $(( $(date +%s) - start )) s"
    # The failing cases of each failing program, named by GoogleTest, else the program.
    while read -r name; do
      [ -n "$name" ] || continue
      cases=$(awk -v t="$name" '$0 ~ "Test +#[0-9]+: " t " " {on=1} on && /^\[  FAILED  \] [^ ]+\.[^ ]+/ {print $4}
              on && /Test +#[0-9]+:/ && $0 !~ " " t " " {on=0}' "$logs/suite-$r.log" | sort -u)
      if [ -z "$cases" ]; then note_failure "suite: $name"; fi
      for c in $cases; do note_failure "suite: $name $c"; done
    done < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$logs/suite-$r.log")
  done
fi

if [ "$e2e" = 1 ]; then
  for entry in "${programs[@]}"; do
    program="${entry%%:*}"
    filter=""
    [ "$entry" != "$program" ] && filter="--gtest_filter=${entry#*:}"
    exe=$(find "$PWD/build/asan/tests" -type f -name "$program" -perm -u+x -print -quit)
    if [ -z "$exe" ]; then
      echo "== $program: not built" >&2
      note_failure "$program (not built)"
      continue
    fi
    echo "== $program $filter: $copies copies at once, $repeats times"
    for ((r = 1; r <= repeats; ++r)); do
      pids=()
      for ((c = 1; c <= copies; ++c)); do
        log="$logs/$program-$r-$c.log"
        ( cd "$logs" && exec "$exe" $filter --gtest_color=no ) >"$log" 2>&1 &
        pids+=($!)
      done
      for ((c = 1; c <= copies; ++c)); do
        if ! wait "${pids[$((c - 1))]}"; then
          log="$logs/$program-$r-$c.log"
          cases=$(sed -n 's/^\[  FAILED  \] \([^ ]*\.[^ ]*\).*/\1/p' "$log" | sort -u)
          [ -z "$cases" ] && cases="(ended: $(tail -n 1 "$log"))"
          while read -r k; do note_failure "$program $k"; done <<<"$cases"
        fi
      done
    done
  done
fi
stop_hogs

echo
if [ ${#failures[@]} -eq 0 ]; then
  echo "under load: no failure"
  exit 0
fi
echo "under load: failures (how many runs):"
for k in "${!failures[@]}"; do printf '  %3d  %s\n' "${failures[$k]}" "$k"; done | sort -k2
exit 1
