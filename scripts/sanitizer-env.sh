# The sanitizers' settings of every test run in the test build (sourced). LeakSanitizer is on:
# scripts/lsan.supp names the outside libraries' one-time allocations it must not report.
_kh_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The leak check does not follow __tls_get_addr: with this C library, clang 14's bookkeeping of
# dynamic TLS now and then records a block at a wild address, and the check crashes reading it.
# Those blocks come from the heap and the thread's own TLS points to them, so they are scanned
# all the same.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$_kh_root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _kh_root
