#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the terminal against the local
# quote server (started here on 127.0.0.1:4003 when it is built and not already running).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-release.sh
BIN=build/release/bin
server_pid=""
if [ -x "$BIN/kh-quoteserver" ] && ! (exec 3<>/dev/tcp/127.0.0.1/4003) 2>/dev/null; then
  "$BIN/kh-quoteserver" --listen 127.0.0.1 --port 4003 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
fi
set +e
"$BIN/kavel" "$@"
code=$?
set -e
# A normal close ends with exit code 1.
[ "$code" -eq 1 ] && exit 0 || exit "$code"
