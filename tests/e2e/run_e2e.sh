#!/usr/bin/env bash
# The terminal as a user meets it, end to end: the real program through its real main(), on an
# X server (Xvfb) with a window manager (openbox), against the local quote server, in a fresh
# profile. The driver (tests/e2e/driver.cpp, preloaded) works it through its windows.
#   first start:  log in, close the new-version guide, open a chart from the menu, live prices,
#                 a horizontal line whose alert is set through its context menu and fires, five
#                 oscillators, tiled two by two with three more charts (and in a small window)
#                 with their text whole in its panes and apart, the main series' sheet, print preview, an indicator through the
#                 add dialog's filter, a template saved from the chart's menu and applied to a
#                 second chart, the Window menu, News, the help, a symbol dragged out of
#                 "Exchanges and Symbols" onto a chart and a rates window (a click then still
#                 opens the File menu), Portfolios, Alerts and the traffic light open, a
#                 portfolio position and a 1.5 price alert, a floating chart above the main
#                 window after a click on it, the first chart brought to the front; quit
#                 through the menu (the program ends with the tool windows open);
#   second start: log in (the name kept, the password typed where the cursor is); the main
#                 window is shown (not turned away as a second copy) with
#                 the same page and charts and the tool windows above it, the front chart in
#                 front, the floating chart above it; F9 in and out; quit;
#   third start:  cancel the login; the window stays with its page and charts and says it is
#                 not logged in, the alert reads 1.50000; the quote windows of a new page in
#                 their places; quit.
#   box flood:    a fresh profile against a second server that follows the login with 20,000
#                 copies of each message that asks for a box (82, 33, 6, 17): the program
#                 lives, one box per kind, memory flat, posted calls run; quit.
#   quote links:  a fresh profile: a chart linked to a rates window by a drag of its link
#                 icon, F6 with a rates, a market watch and a time & sales window open, each
#                 taking the new ticker; cascaded, each window whole; quit; the next start
#                 finds the chart linked; quit.
#   messages:     a fresh profile against a server that follows the login with 100,000 system
#                 messages of 4 KB: the newest kept, the status bar says how many went, memory
#                 flat, the Message Center opens on the last; then a crash on purpose, which
#                 must end the program by its signal.
#   trader:       a fresh profile of its own: logged in without "Save password", no keyring
#                 notice; a line alert, the chart changed to another symbol, the print
#                 preview, 0 as the Point & Figure box and the Kagi break, the page left and
#                 opened again; quit.
#   killed page:  a fresh profile; a chart maximised, a horizontal line and Parabolic SAR added,
#                 then the program is killed with SIGKILL once its page file holds them and 40 s
#                 passed; the next start shows them, and a page made and deleted there leaves
#                 none of its files; quit.
#   within reach: a fresh profile against a server that sends update information: the box
#                 shows its title and text whole; three charts cascaded in the maximised window,
#                 the Quotes window's symbols whole; the window restored smaller, clicks on the
#                 area's scroll bar bring every chart's price axis into view; quit; the next
#                 start opens every window where it stood, the scroll bars reaching past; quit.
# Screenshots of each step and the report go to OUT. Every wait is bounded: each step of the
# driver by its own time, each start by its progress (a start that adds no line to the report
# for KH_E2E_STALL seconds, longer than any step's own bound, is stuck and killed), so a slow
# machine is waited for, a stuck program is not.
#
# Usage: run_e2e.sh KAVEL QUOTESERVER DRIVER OUT
# KH_E2E_PHASES picks the parts to run (default all: "starts boxes links messages trader killed reach").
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

# run_phase PHASE [CODE [LAST]]: the start must end with exit status CODE (default 1, a normal
# close) after the report line LAST (default "ok click File > Exit").
run_phase() {
  local phase=$1 want=${2:-1} last=${3:-ok click File > Exit} code=0 lines=-1 still=0 stuck=0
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
  [ "$code" -eq "$want" ] || fail "the $phase start ended with code $code"
  [ "$(tail -n1 "$OUT/report.txt")" = "$last" ] || fail "the $phase start ended before \"$last\""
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

# --- a chart's link to a rates window across a restart, and F6 in every quote window; its own
# fresh profile against the same server
quote_links() {
  local links="$WORK/links"
  (
    export XDG_DATA_HOME="$links/data" XDG_CONFIG_HOME="$links/config" HOME="$links/home"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$PORT" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    run_phase links
    run_phase links-again
  )
}

# --- a server that follows every login with 100,000 system messages of 4 KB (all numbered 5)
# and then one more; its own fresh profile. The run ends with a crash on purpose: killed by
# SIGSEGV (status 139), not ended with the code of a normal close. The sanitizer leaves SIGSEGV
# alone there, as a build without it does.
message_flood() {
  local flood="$WORK/messages" port text
  text=$(printf '4d%.0s' $(seq 4096))
  : >"$flood.out"
  "$SERVER" --port 0 --rate 4 --after-login "62:100000:0500000000000000$text" \
    --system-message "6:The last one" >"$flood.out" 2>"$OUT/quoteserver-messages.log" &
  pids+=($!)
  wait_started $! "$OUT/quoteserver-messages.log" grep -q '^listening on 127.0.0.1:' "$flood.out" || fail "the message-flooding quote server did not start"
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$flood.out" | head -n1)
  (
    export XDG_DATA_HOME="$flood/data" XDG_CONFIG_HOME="$flood/config" HOME="$flood/home"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$port" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    run_phase messages 139 "ok crash on purpose"
  )
}

# --- one sitting of a trader on a fresh profile of its own, against the same server
trader_round() {
  (
    export XDG_DATA_HOME="$WORK/trader/data" XDG_CONFIG_HOME="$WORK/trader/config" HOME="$WORK/trader/home"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$PORT" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    run_phase trader
  )
}

# --- a page changed, then the program killed with SIGKILL: no save of an exit runs; its own
# fresh profile against the first server
killed_page() {
  local dir="$WORK/killed"
  (
    export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" HOME="$dir/home"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$PORT" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    env LD_PRELOAD="$PRELOAD" KH_E2E_PHASE=killed KH_E2E_OUT="$OUT" \
      "$KAVEL" >"$OUT/killed.stdout" 2>"$OUT/killed.stderr" &
    local pid=$! code=0 lines=-1 still=0 now
    trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
    # Until the driver says the page's file holds the change, while the start makes progress.
    until grep -q '^ok the page.s file holds the change' "$OUT/report.txt" 2>/dev/null; do
      grep -q "^FAIL" "$OUT/report.txt" 2>/dev/null && fail "the killed start failed a step"
      kill -0 "$pid" 2>/dev/null || fail "the killed start ended by itself after: $(tail -n1 "$OUT/report.txt" 2>/dev/null)"
      now=$(wc -l 2>/dev/null <"$OUT/report.txt" || echo 0)
      if [ "$now" != "$lines" ]; then lines=$now still=0; else still=$((still + 1)); fi
      [ "$still" -ge "$((STALL * 2))" ] && fail "the killed start made no progress for ${STALL}s after: $(tail -n1 "$OUT/report.txt" 2>/dev/null)"
      sleep 0.5
    done
    kill -KILL "$pid"
    wait "$pid" || code=$?
    [ "$code" -eq 137 ] || fail "the killed start ended with code $code, not by SIGKILL"
    trap - EXIT
    run_phase restarted
  )
}

# --- a server that sends update information after the login; its own fresh profile: the box,
# the Quotes window and MDI windows past a smaller area, all within reach
within_reach() {
  local dir="$WORK/reach" port
  : >"$dir.out"
  "$SERVER" --port 0 --rate 4 --message6 >"$dir.out" 2>"$OUT/quoteserver-reach.log" &
  pids+=($!)
  wait_started $! "$OUT/quoteserver-reach.log" grep -q '^listening on 127.0.0.1:' "$dir.out" || fail "the quote server with update information did not start"
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$dir.out" | head -n1)
  (
    export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" HOME="$dir/home"
    mkdir -p "$XDG_DATA_HOME/KavelHalvora" "$XDG_CONFIG_HOME" "$HOME"
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<III24sI", 1, 1, 0, b"127.0.0.1", int(sys.argv[1])))' \
      "$port" >"$XDG_DATA_HOME/KavelHalvora/SERVERS.DAT"
    run_phase reach
    run_phase reach-again
  )
}

PHASES=${KH_E2E_PHASES:-starts boxes links messages trader killed reach}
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
if [[ " $PHASES " == *" links "* ]]; then
  quote_links
  echo "end-to-end: the quote-window links passed"
fi
if [[ " $PHASES " == *" messages "* ]]; then
  message_flood
  echo "end-to-end: the message flood passed"
fi
if [[ " $PHASES " == *" trader "* ]]; then
  trader_round
  echo "end-to-end: the trader's round passed"
fi
if [[ " $PHASES " == *" killed "* ]]; then
  killed_page
  echo "end-to-end: the page killed with SIGKILL came back"
fi
if [[ " $PHASES " == *" reach "* ]]; then
  within_reach
  echo "end-to-end: the main screen's windows are within reach"
fi
echo "end-to-end: screenshots in $OUT"
