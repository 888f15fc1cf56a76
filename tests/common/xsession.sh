# shellcheck shell=bash
# Shared by the black-box tests of the real program under their own X server. The sourcing script
# sets `name`, `tmp` (its temporary folder), `passed` and `failed` (both 0) before calling
# private_session; it adds the processes it starts to `pids`, which are killed at exit.

say() { echo "$name: $*"; }
problem() { echo "$name: FAIL: $*" >&2; }

# Runs the case function $1 and counts it as passed or failed under the description $2.
run_case() {
    if "$1"; then
        passed=$((passed + 1))
        say "ok: $2"
    else
        failed=$((failed + 1))
        say "not ok: $2"
    fi
}

# Nothing of the real user's session is touched: home, settings, data, cache and runtime folder
# live in $tmp; no outer display, session manager or bus is seen. Sets the clean-up trap.
private_session() {
    mkdir -p "$tmp/home/.config" "$tmp/home/.local/share" "$tmp/home/.cache" "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    export HOME=$tmp/home
    export XDG_CONFIG_HOME=$tmp/home/.config
    export XDG_DATA_HOME=$tmp/home/.local/share
    export XDG_CACHE_HOME=$tmp/home/.cache
    export XDG_RUNTIME_DIR=$tmp/runtime
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
    pids=()
    xvfb_pid=
    trap session_cleanup EXIT
    trap 'exit 130' INT TERM
}

session_cleanup() {
    local p
    {
        for p in "${pids[@]}"; do
            kill -KILL "$p"
        done
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid"
        wait
    } 2>/dev/null
    if [ "$failed" -eq 0 ]; then
        rm -rf "$tmp"
    else
        echo "$name: logs and screenshots kept in $tmp" >&2
    fi
}

# Our own X server on a free display number; Xvfb writes the number once it accepts clients.
start_own_xvfb() {
    Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$tmp/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$tmp/display" ]; then
        failed=1
        problem "Xvfb did not start; its output:"
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=:$(head -n1 "$tmp/display")
    export DISPLAY
    say "virtual X server on $DISPLAY"
}
