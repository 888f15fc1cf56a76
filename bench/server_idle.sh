#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): the program's CPU time and resident memory while idle
# in the server source, taking the demo schemes from zvonok-server on loopback. Then runs
# $BUILD_DIR/zvonok_serverbench: the time from the greeting's reply to ten schemes stored.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
seconds=${IDLE_SECONDS:-60}
for f in "$BUILD_DIR/zvonok" "$BUILD_DIR/zvonok-server" "$BUILD_DIR/zvonok_serverbench"; do
    [ -x "$f" ] || { echo "No $f: build first (scripts/test.sh or scripts/run.sh)." >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-server-bench.XXXXXX")
mkdir -m 700 "$tmp/runtime"
mkdir -p "$tmp/prog" "$tmp/school/zvonok"
cp "$BUILD_DIR/zvonok" "$tmp/prog/"
cp "$ROOT"/demo/local/*.ini "$tmp/school/zvonok/"
pid= server_pid= XVFB_PID=
cleanup() {
    {
        [ -n "$pid" ] && kill "$pid"
        [ -n "$server_pid" ] && kill "$server_pid"
        [ -n "$XVFB_PID" ] && kill "$XVFB_PID"
        wait
    } 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$BUILD_DIR/zvonok-server" --folder "$tmp/school" --listen 127.0.0.1 --tcp-port 0 --http-port 0 \
    --user school --password bench 2>"$tmp/server.log" &
server_pid=$!
for _ in $(seq 50); do grep -q 'greeting on' "$tmp/server.log" && break; sleep 0.1; done
port=$(sed -n 's/.*greeting on TCP port \([0-9]*\).*/\1/p' "$tmp/server.log")
lines=(1 0 1 127.0.0.1 "$port" 1 0 1 0 0 0 0 1 1 1 "" "" "" 0 0 0)
printf '%s\r\n' "${lines[@]}" >"$tmp/prog/setting.ini"

start_xvfb "$tmp"
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
"$tmp/prog/zvonok" >"$tmp/program.log" 2>&1 &
pid=$!
echo "Program in the server source (pid $pid) on $DISPLAY; settling for 5 s"
sleep 5
[ -f "$tmp/prog/server/spisok.ini" ] || { echo "The program did not store the server's list." >&2; exit 1; }

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status"; }
cpu_ticks() { local f; read -r -a f < <(sed -e 's/^.*) //' "/proc/$pid/stat"); echo $((f[11] + f[12])); }
start_ticks=$(cpu_ticks)
max_rss=$(rss_kb)
for _ in $(seq "$seconds"); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "The program ended; its output:" >&2; cat "$tmp/program.log" >&2; exit 1; }
    rss=$(rss_kb)
    [ "$rss" -gt "$max_rss" ] && max_rss=$rss
done
end_ticks=$(cpu_ticks)
awk -v t=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v rss="$max_rss" 'BEGIN {
    printf "server source, idle over %d s: CPU time %.2f s = %.2f %% of one core\n", s, t / hz, 100 * t / hz / s
    printf "resident memory (VmRSS, largest sample): %d kB = %.1f MB\n", rss, rss / 1024
}'
"$BUILD_DIR/zvonok_serverbench"
