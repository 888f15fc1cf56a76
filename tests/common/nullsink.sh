#!/usr/bin/env bash
# Runs a command with a PulseAudio server of its own whose only sink is a null sink, so players
# play for real on a machine without a sound card. Needs pulseaudio and pulseaudio-utils.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-pulse.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    --load="module-null-sink sink_name=nullsink" --load=module-native-protocol-unix 2>"$tmp/pulse.log" &
pulse=$!
cleanup() {
    kill "$pulse" 2>/dev/null || true
    # Bounded: a sound server that does not end must not hold the test until CTest's time-out.
    for _ in $(seq 50); do
        kill -0 "$pulse" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pulse" 2>/dev/null || true
    wait "$pulse" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "PulseAudio did not start:" >&2
    cat "$tmp/pulse.log" >&2
    exit 1
fi
set +e
"$@"
rc=$?
set -e
exit $rc
