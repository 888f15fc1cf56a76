#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): how much CPU and memory the program uses while idle.
# Starts $BUILD_DIR/demo/zvonok (BUILD_DIR defaults to build) on its own virtual X server, lets it
# settle for 5 s, then for IDLE_SECONDS (default 60) s measures its CPU time and resident memory.
# Then runs $BUILD_DIR/zvonok_bench, which prints the cost of one engine tick.
set -euo pipefail

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
program=$BUILD_DIR/demo/zvonok
need "$program" "$BUILD_DIR/zvonok_bench" Xvfb

bench_folder bench
start_xvfb "$tmp"
"$program" >"$tmp/program.log" 2>&1 &
pid=$!
pids+=("$pid")
echo "Program: $program (pid $pid) on $DISPLAY; settling for 5 s"
sleep 5
alive_or_exit
measure_idle "${IDLE_SECONDS:-60}" "demo folder"

echo "Engine tick cost ($BUILD_DIR/zvonok_bench):"
"$BUILD_DIR/zvonok_bench"
