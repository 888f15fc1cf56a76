#!/usr/bin/env bash
# Runs a test program on its own virtual X server with the xcb platform.
# Usage: under_xvfb.sh PROGRAM [ARGS...]
set -u
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-xvfb.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_xvfb "$tmp"
export QT_QPA_PLATFORM=xcb
"$@"
rc=$?
kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null
rm -rf "$tmp"
exit $rc
