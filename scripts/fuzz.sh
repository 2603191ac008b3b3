#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# in the test build, build/asan, whose libraries they link; makes their seed corpora with the
# project's own writers and runs each target for a bounded time:
#   scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]     (default: 30 s, every target)
# JOBS targets run at once (default: one per processor).
# A crash, a broken property or a hang leaves its input in build/fuzz/findings/<target>/ and
# fails the script; the executions per target are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh
cmake --preset asan >/dev/null
cmake --build --preset fuzz -j "$JOBS"

budget="${1:-30}"
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every kh_add_fuzz_target of fuzz/CMakeLists.txt.
  mapfile -t targets < build/asan/fuzz-targets.txt
fi

bin=build/asan/bin
work=build/fuzz/run
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work" "$findings"
# The targets rewrite their files for every input: in memory where it can be.
scratch_base=/dev/shm
[ -w "$scratch_base" ] || scratch_base="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$scratch_base/kh-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export KH_FUZZ_SCRATCH="$scratch"
# Leaks of Qt's one-time allocations are not ours to fix (as in the test suite); libFuzzer's own
# leak check (-detect_leaks) is off too, or it runs every input that allocates twice.
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

"$bin/kh-fuzz-seeds" "$work/seeds"

# One target per job, $JOBS at a time: each runs on one core for its whole budget.
run_target() {
  local t="$1" corpus="$work/corpus/$1" log="$work/$1.log"
  mkdir -p "$corpus" "$findings/$t"
  if [ -d "$work/seeds/$t" ]; then cp "$work/seeds/$t/"* "$corpus/"; fi
  echo "== $t: $budget s from $(ls "$corpus" | wc -l) seeds"
  if "$bin/$t" -max_total_time="$budget" -max_len=131072 -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 \
      -print_final_stats=1 -artifact_prefix="$findings/$t/" "$corpus" >"$log" 2>&1; then
    echo ok >"$work/$t.result"
  else
    echo FAILED >"$work/$t.result"
  fi
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=()
summary=()
for t in "${targets[@]}"; do
  corpus="$work/corpus/$t"
  log="$work/$t.log"
  result=$(cat "$work/$t.result" 2>/dev/null || echo FAILED)
  if [ "$result" != ok ]; then
    failed+=("$t")
    echo "== $t failed:"
    tail -n 60 "$log"
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  summary+=("$(printf '%-22s %10s executions  %5s inputs in the corpus  %s' "$t" "${execs:-?}" \
    "$(ls "$corpus" | wc -l)" "$result")")
done

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs are in $findings/" >&2
fi
echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
