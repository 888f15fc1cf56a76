#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): how much CPU and memory the program uses while idle.
# Starts $BUILD_DIR/demo/zvonok (BUILD_DIR defaults to build) on its own virtual X server, lets it
# settle for 5 s, then for IDLE_SECONDS (default 60) s measures its CPU time and resident memory.
# Then runs $BUILD_DIR/zvonok_bench, which prints the cost of one engine tick.
set -euo pipefail

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
program=$BUILD_DIR/demo/zvonok
bench=$BUILD_DIR/zvonok_bench
seconds=${IDLE_SECONDS:-60}
for f in "$program" "$bench"; do
    if [ ! -x "$f" ]; then
        echo "No $f: build first (scripts/test.sh or scripts/run.sh)." >&2
        exit 1
    fi
done
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian package xvfb)." >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-bench.XXXXXX")
mkdir -m 700 "$tmp/runtime"
xvfb_pid=
pid=
cleanup() {
    {
        [ -n "$pid" ] && kill "$pid"
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid"
        wait
    } 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb "$tmp"
xvfb_pid=$XVFB_PID
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb

"$program" >"$tmp/program.log" 2>&1 &
pid=$!

# utime + stime of the process, in clock ticks.
cpu_ticks() {
    local f
    read -r -a f < <(sed -e 's/^.*) //' "/proc/$pid/stat")
    echo $((f[11] + f[12]))
}
rss_kb() {
    sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status"
}
alive() { kill -0 "$pid" 2>/dev/null; }

echo "Program: $program (pid $pid) on $DISPLAY; settling for 5 s"
sleep 5
alive || { echo "The program ended early; its output:" >&2; cat "$tmp/program.log" >&2; exit 1; }

hz=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
max_rss=$(rss_kb)
for _ in $(seq "$seconds"); do
    sleep 1
    alive || { echo "The program ended during the measurement; its output:" >&2; cat "$tmp/program.log" >&2; exit 1; }
    rss=$(rss_kb)
    [ "$rss" -gt "$max_rss" ] && max_rss=$rss
done
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v rss="$max_rss" 'BEGIN {
    wall = ns / 1e9; cpu = t / hz
    printf "idle over %.1f s: CPU time %.2f s (%d ticks at %d Hz) = %.2f %% of one core\n", wall, cpu, t, hz, 100 * cpu / wall
    printf "resident memory (VmRSS, largest sample): %d kB = %.1f MB\n", rss, rss / 1024
}'

echo "Engine tick cost ($bench):"
"$bench"
