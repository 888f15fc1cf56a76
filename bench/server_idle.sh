#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): the program's CPU time and resident memory while idle
# in the server source, taking the demo schemes from zvonok-server on loopback. Then runs
# $BUILD_DIR/zvonok_serverbench: the time from the greeting's reply to ten schemes stored.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need "$BUILD_DIR/zvonok" "$BUILD_DIR/zvonok-server" "$BUILD_DIR/zvonok_serverbench" Xvfb

bench_folder server-bench
mkdir -p "$tmp/prog" "$tmp/school/zvonok"
cp "$BUILD_DIR/zvonok" "$tmp/prog/"
cp "$ROOT"/demo/local/*.ini "$tmp/school/zvonok/"
start_school_server "$tmp/school"
server_settings "$tmp/prog" 0

start_xvfb "$tmp"
"$tmp/prog/zvonok" >"$tmp/program.log" 2>&1 &
pid=$!
pids+=("$pid")
echo "Program in the server source (pid $pid) on $DISPLAY; settling for 5 s"
sleep 5
[ -f "$tmp/prog/server/spisok.ini" ] || { echo "The program did not store the server's list." >&2; exit 1; }
measure_idle "${IDLE_SECONDS:-60}" "server source"
"$BUILD_DIR/zvonok_serverbench"
