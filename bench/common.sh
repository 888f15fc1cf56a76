# shellcheck shell=bash
# Shared by the on-demand benchmarks that run the real program: their temporary folder, clean-up,
# the school server on loopback and the idle measurement. Sourced after scripts/lib.sh.

# Checks that the built files exist and that the tools are installed.
need() {
    local f
    for f in "$@"; do
        case $f in
            /*) [ -x "$f" ] || { echo "No $f: build first (scripts/test.sh or scripts/run.sh)." >&2; exit 1; } ;;
            *) command -v "$f" >/dev/null || { echo "$f is missing (scripts/test.sh installs it)." >&2; exit 1; } ;;
        esac
    done
}

# A temporary folder $tmp with a private runtime folder; the processes added to `pids` and the
# virtual X server are stopped at exit, and the folder removed.
bench_folder() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-$1.XXXXXX")
    mkdir -m 700 "$tmp/runtime"
    pids=()
    XVFB_PID=
    trap bench_cleanup EXIT
    trap 'exit 130' INT TERM
    export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
}

bench_cleanup() {
    local p
    {
        for p in "${pids[@]}"; do kill "$p"; done
        [ -n "$XVFB_PID" ] && kill "$XVFB_PID"
        wait
    } 2>/dev/null || true
    rm -rf "$tmp"
}

# zvonok-server over the folder $1 on loopback, on free ports; sets `tcp_port`.
start_school_server() {
    echo bench-password >"$tmp/password"
    chmod 600 "$tmp/password"
    "$BUILD_DIR/zvonok-server" --folder "$1" --listen 127.0.0.1 --tcp-port 0 --http-port 0 --user school \
        --password-file "$tmp/password" 2>"$tmp/server.log" &
    pids+=($!)
    for _ in $(seq 50); do
        grep -q 'greeting on TCP port' "$tmp/server.log" && break
        sleep 0.1
    done
    tcp_port=$(sed -n 's/.*greeting on TCP port \([0-9]*\).*/\1/p' "$tmp/server.log" | head -n1)
    [ -n "$tcp_port" ] || { echo "zvonok-server did not start:" >&2; cat "$tmp/server.log" >&2; exit 1; }
}

# Writes the program folder $1's setting.ini for the server source at 127.0.0.1:$tcp_port, with
# the strip shown and the side panel as $2 (1 shown, 0 hidden).
server_settings() {
    printf '%s\r\n' 1 0 1 127.0.0.1 "$tcp_port" 1 "$2" 1 0 0 0 0 1 1 1 "" "" "" 0 0 0 >"$1/setting.ini"
}

# Stops the benchmark when the program $pid (set by the benchmark) has ended, with its output.
# shellcheck disable=SC2154
alive_or_exit() {
    kill -0 "$pid" 2>/dev/null && return 0
    echo "The program ended; its output:" >&2
    cat "$tmp/program.log" >&2
    exit 1
}

# Over $1 seconds, the CPU time of the program $pid and its largest resident memory, printed
# under the label $2.
measure_idle() {
    local seconds=$1 label=$2 start_ticks end_ticks start_ns end_ns max_rss rss
    cpu_ticks() { local f; read -r -a f < <(sed -e 's/^.*) //' "/proc/$pid/stat"); echo $((f[11] + f[12])); }
    rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status"; }
    start_ticks=$(cpu_ticks)
    start_ns=$(date +%s%N)
    max_rss=$(rss_kb)
    for _ in $(seq "$seconds"); do
        sleep 1
        alive_or_exit
        rss=$(rss_kb)
        [ "$rss" -gt "$max_rss" ] && max_rss=$rss
    done
    end_ticks=$(cpu_ticks)
    end_ns=$(date +%s%N)
    awk -v label="$label" -v t=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" \
        -v ns=$((end_ns - start_ns)) -v rss="$max_rss" 'BEGIN {
        wall = ns / 1e9; cpu = t / hz
        printf "%s, idle over %.1f s: CPU time %.2f s (%d ticks at %d Hz) = %.2f %% of one core\n", label, wall, cpu, t, hz, 100 * cpu / wall
        printf "resident memory (VmRSS, largest sample): %d kB = %.1f MB\n", rss, rss / 1024
    }'
}
