#!/usr/bin/env bash
# The terminal as a user meets it, end to end: the real program through its real main(), on an
# X server (Xvfb) with a window manager (openbox), against the local quote server, in a fresh
# profile. The driver (tests/e2e/driver.cpp, preloaded) works it through its windows.
#   first start:  log in, close the new-version guide, open a chart from the menu, live prices,
#                 a horizontal line whose alert is set through its context menu and fires, five
#                 oscillators, the main series' sheet, print preview, an indicator through the
#                 add dialog's filter, a template saved from the chart's menu and applied to a
#                 second chart, the Window menu, News, the help, Portfolios, Alerts and the
#                 traffic light open, a portfolio position and a 1.5 price alert, the first
#                 chart brought to the front; quit through the menu (the program ends with
#                 the tool windows open);
#   second start: log in; the main window is shown (not turned away as a second copy) with
#                 the same page and charts and the tool windows above it, the front chart in
#                 front; quit;
#   third start:  cancel the login; the window stays with its page and charts and says it is
#                 not logged in, the alert reads 1.50000; quit.
# Screenshots of each step and the report go to OUT. Every wait is bounded.
#
# Usage: run_e2e.sh KAVEL QUOTESERVER DRIVER OUT
set -euo pipefail
KAVEL=$1 SERVER=$2 DRIVER=$3 OUT=$4
BOUND=${KH_E2E_BOUND:-120}

rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "end-to-end: $*" >&2
  [ -f "$OUT/report.txt" ] && sed 's/^/  report: /' "$OUT/report.txt" >&2
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# --- X server and window manager
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$OUT/xvfb.log" &
pids+=($!)
wait_until 200 test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$WORK/display")"
openbox --sm-disable >"$OUT/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 200 wm_running || fail "the window manager did not start"

# --- quote server on a free port, live prices a few times a second, one news item
: >"$WORK/server.out"
printf '@@ 1 %s Rates unchanged\nThe central bank keeps its rates.\n' "$(date +%s)" >"$WORK/news.txt"
"$SERVER" --port 0 --rate 4 --news "$WORK/news.txt" >"$WORK/server.out" 2>"$OUT/quoteserver.log" &
pids+=($!)
wait_until 200 grep -q '^listening on 127.0.0.1:' "$WORK/server.out" || fail "the quote server did not start"
PORT=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$WORK/server.out" | head -n1)

# --- a fresh profile whose only server is that one; no keyring (no session bus)
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus"
mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
  "$PORT" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
export QT_QPA_PLATFORM=xcb
unset QT_LOGGING_RULES

# An AddressSanitizer build wants its runtime first among the preloaded libraries.
PRELOAD="$DRIVER"
ASAN_RUNTIME=$(ldd "$KAVEL" | awk '/libasan\.so/ {print $3}')
[ -n "$ASAN_RUNTIME" ] && PRELOAD="$ASAN_RUNTIME:$DRIVER"

run_phase() {
  local phase=$1 code=0
  timeout -k 10 "$BOUND" env LD_PRELOAD="$PRELOAD" KH_E2E_PHASE="$phase" KH_E2E_OUT="$OUT" \
    "$KAVEL" >"$OUT/$phase.stdout" 2>"$OUT/$phase.stderr" || code=$?
  grep -q "^FAIL" "$OUT/report.txt" && fail "the $phase start failed a step"
  # A normal close ends with exit code 1, after Exit was clicked.
  [ "$code" -eq 1 ] || fail "the $phase start ended with code $code (124: still running after ${BOUND}s)"
  tail -n1 "$OUT/report.txt" | grep -q '^ok click File > Exit$' || fail "the $phase start ended before Exit"
  # Nothing for the user goes only to stderr: no keyring errors, no debug lines.
  if grep -E 'keyring:|server list replaced|xdg-open|No document for' "$OUT/$phase.stderr" >&2; then
    fail "the $phase start wrote debug lines to stderr"
  fi
}

run_phase first
[ -s "$XDG_DATA_HOME/KavelHalvora/MainWndPl.dat" ] || fail "no main window placement after the first start"
run_phase second
run_phase cancel
echo "end-to-end: the three starts passed; screenshots in $OUT"
