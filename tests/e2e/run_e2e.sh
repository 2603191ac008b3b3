#!/usr/bin/env bash
# The terminal as a user meets it, end to end: the real program through its real main(), on an
# X server (Xvfb) with a window manager (openbox), against the local quote server, in a fresh
# profile. The driver (tests/e2e/driver.cpp, preloaded) works it through its windows.
#   first start:  log in, close the new-version guide, open a chart from the menu, live prices,
#                 a horizontal line whose alert is set through its context menu and fires, five
#                 oscillators, tiled two by two with three more charts (and in a small window)
#                 with their text whole in its panes and apart, the main series' sheet, print preview, an indicator through the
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
#   box flood:    a fresh profile against a second server that follows the login with 20,000
#                 copies of each message that asks for a box (82, 33, 6, 17): the program
#                 lives, one box per kind, memory flat, posted calls run; quit.
# Screenshots of each step and the report go to OUT. Every wait is bounded: each step of the
# driver by its own time, each start by its progress (a start that adds no line to the report
# for KH_E2E_STALL seconds, longer than any step's own bound, is stuck and killed), so a slow
# machine is waited for, a stuck program is not.
#
# Usage: run_e2e.sh KAVEL QUOTESERVER DRIVER OUT
# KH_E2E_PHASES picks the parts to run (default "starts boxes").
set -euo pipefail
KAVEL=$1 SERVER=$2 DRIVER=$3 OUT=$4
STALL=${KH_E2E_STALL:-300}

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

# Waits for the command after the first two to succeed while the process $1 lives (a helper that
# starts adds nothing to the report, so a loaded machine is waited for up to the stall bound; one
# that died is not waited for). $2 is the log that says why it did not start.
wait_started() {
  local pid=$1 log=$2
  shift 2
  for ((i = 0; i < STALL * 10; i++)); do
    if "$@"; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then
      "$@" && return 0
      break
    fi
    sleep 0.1
  done
  [ -f "$log" ] && sed 's/^/  log: /' "$log" >&2
  return 1
}

# --- X server and window manager. Xvfb takes the first free display; while another run's server
# on that number is still going away, the window manager may reach the old one and give up. Such a
# pair is stopped and started again on another display (three times at most).
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_x() {
  : >"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>>"$OUT/xvfb.log" &
  local xvfb=$!
  pids+=($xvfb)
  wait_started $xvfb "$OUT/xvfb.log" test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  openbox --sm-disable >>"$OUT/openbox.log" 2>&1 &
  local wm=$!
  pids+=($wm)
  wait_started $wm "$OUT/openbox.log" wm_running && return 0
  kill $wm $xvfb 2>/dev/null || true
  wait $wm $xvfb 2>/dev/null || true
  return 1
}
for attempt in 1 2 3; do
  start_x && break
  [ "$attempt" = 3 ] && fail "the window manager did not start"
  echo "end-to-end: the window manager did not start on $DISPLAY; starting X again" >&2
done

# --- quote server on a free port, live prices a few times a second, one news item
: >"$WORK/server.out"
printf '@@ 1 %s Rates unchanged\nThe central bank keeps its rates.\n' "$(date +%s)" >"$WORK/news.txt"
"$SERVER" --port 0 --rate 4 --news "$WORK/news.txt" >"$WORK/server.out" 2>"$OUT/quoteserver.log" &
pids+=($!)
wait_started $! "$OUT/quoteserver.log" grep -q '^listening on 127.0.0.1:' "$WORK/server.out" || fail "the quote server did not start"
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
  local phase=$1 code=0 lines=-1 still=0 stuck=0
  env LD_PRELOAD="$PRELOAD" KH_E2E_PHASE="$phase" KH_E2E_OUT="$OUT" \
    "$KAVEL" >"$OUT/$phase.stdout" 2>"$OUT/$phase.stderr" &
  local pid=$!
  pids+=("$pid")
  # The start may take as long as it needs while its report grows.
  while kill -0 "$pid" 2>/dev/null; do
    local now
    now=$(wc -l 2>/dev/null <"$OUT/report.txt" || echo 0)
    if [ "$now" != "$lines" ]; then lines=$now still=0; else still=$((still + 1)); fi
    if [ "$still" -ge "$((STALL * 2))" ]; then
      stuck=1
      kill "$pid" 2>/dev/null || true
      wait_until 100 eval '! kill -0 "$pid" 2>/dev/null' || kill -9 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.5
  done
  wait "$pid" || code=$?
  [ "$stuck" = 1 ] && fail "the $phase start made no progress for ${STALL}s after: $(tail -n1 "$OUT/report.txt" 2>/dev/null)"
  grep -q "^FAIL" "$OUT/report.txt" && fail "the $phase start failed a step"
  # A normal close ends with exit code 1, after Exit was clicked.
  [ "$code" -eq 1 ] || fail "the $phase start ended with code $code"
  tail -n1 "$OUT/report.txt" | grep -q '^ok click File > Exit$' || fail "the $phase start ended before Exit"
  # Nothing for the user goes only to stderr: no keyring errors, no debug lines.
  if grep -E 'keyring:|server list replaced|xdg-open|No document for' "$OUT/$phase.stderr" >&2; then
    fail "the $phase start wrote debug lines to stderr"
  fi
}

# --- a server that follows the login with 20,000 copies of each message that asks for a box:
# no tick permission, a demo account nobody asked for (52 bytes of 0xC3), update information
# ("V"), login refused (not quiet); its own fresh profile
box_flood() {
  local flood="$WORK/flood" port garbage
  garbage=$(printf 'c3%.0s' $(seq 52))
  : >"$flood.out"
  "$SERVER" --port 0 --rate 4 --after-login 82:20000 --after-login "33:20000:$garbage" \
    --after-login 6:20000:56000000 --after-login 17:20000:00000000 >"$flood.out" 2>"$OUT/quoteserver-flood.log" &
  pids+=($!)
  wait_started $! "$OUT/quoteserver-flood.log" grep -q '^listening on 127.0.0.1:' "$flood.out" || fail "the flooding quote server did not start"
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$flood.out" | head -n1)
  (
    export XDG_DATA_HOME="$flood/data" XDG_CONFIG_HOME="$flood/config" HOME="$flood/home"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$port" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    run_phase boxes
  )
}

PHASES=${KH_E2E_PHASES:-starts boxes}
if [[ " $PHASES " == *" starts "* ]]; then
  run_phase first
  [ -s "$XDG_DATA_HOME/KavelHalvora/MainWndPl.dat" ] || fail "no main window placement after the first start"
  run_phase second
  run_phase cancel
  echo "end-to-end: the three starts passed"
fi
if [[ " $PHASES " == *" boxes "* ]]; then
  box_flood
  echo "end-to-end: the box flood passed"
fi
echo "end-to-end: screenshots in $OUT"
