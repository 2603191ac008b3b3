# The sanitizers' settings of every test run in the test build (sourced). LeakSanitizer is on:
# scripts/lsan.supp names the outside libraries' one-time allocations it must not report.
_kh_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$_kh_root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _kh_root
