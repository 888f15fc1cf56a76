#!/usr/bin/env bash
# Builds zvonok into $BUILD_DIR (default build/) and starts the demo program folder,
# $BUILD_DIR/demo/zvonok, which holds a sample schedule.
# With no $DISPLAY the program runs on a virtual screen (Xvfb 1366x768 with a compositor and a
# tray panel); after about 5 s a screenshot is written to $BUILD_DIR/zvonok-screenshot.png.
# It runs until Ctrl-C, or for ZVONOK_RUN_SECONDS seconds when that is set.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ -n "${DISPLAY:-}" ]; then
    ensure_packages "${BUILD_PACKAGES[@]}"
    build_program
    bash "$ROOT/scripts/demo-scheme.sh" "$BUILD_DIR/demo"
    exec "$BUILD_DIR/demo/zvonok"
fi

ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth trayer xcompmgr imagemagick x11-utils fonts-dejavu-core
build_program

run_seconds=${ZVONOK_RUN_SECONDS:-}
if [ -n "$run_seconds" ] && ! [[ $run_seconds =~ ^[0-9]+$ ]]; then
    echo "ZVONOK_RUN_SECONDS must be a whole number of seconds, not '$run_seconds'" >&2
    exit 1
fi
screenshot=$BUILD_DIR/zvonok-screenshot.png
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-run.XXXXXX")
pids=()
program_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    local p
    {
        [ -n "$program_pid" ] && kill "$program_pid"
        for p in "${pids[@]}"; do
            kill "$p"
        done
        wait
    } 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'echo; echo "Stopping."; exit 0' INT TERM

start_xvfb "$tmp"
pids+=("$XVFB_PID")
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$tmp/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
echo "Virtual screen $DISPLAY (1366x768)"

# A compositor, so the strip's see-through background is not drawn black, and a tray panel.
xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    >"$tmp/trayer.log" 2>&1 &
pids+=($!)
sleep 0.5

bash "$ROOT/scripts/demo-scheme.sh" "$BUILD_DIR/demo"
echo "Starting $BUILD_DIR/demo/zvonok"
"$BUILD_DIR/demo/zvonok" &
program_pid=$!
started=$SECONDS

sleep 5
if ! kill -0 "$program_pid" 2>/dev/null; then
    set +e
    wait "$program_pid"
    rc=$?
    program_pid=
    echo "The program ended within 5 s (exit code $rc)." >&2
    exit 1
fi
/usr/bin/import -window root "$screenshot"
echo "Screenshot of the virtual screen: $screenshot"

if [ -n "$run_seconds" ]; then
    echo "Running for $run_seconds s in all (ZVONOK_RUN_SECONDS); Ctrl-C stops it sooner."
    while [ $((SECONDS - started)) -lt "$run_seconds" ] && kill -0 "$program_pid" 2>/dev/null; do
        sleep 1
    done
else
    echo "Running; press Ctrl-C to stop."
fi
if kill -0 "$program_pid" 2>/dev/null && [ -n "$run_seconds" ]; then
    echo "Stopping."
    exit 0
fi
set +e
wait "$program_pid"
rc=$?
program_pid=
echo "The program ended (exit code $rc)."
exit $rc
