#!/usr/bin/env bash
# Bell latency on a PulseAudio null sink: bash bench/latency.sh [BELLS]  (default 30 per mode).
# Builds first if needed (BUILD_DIR as for scripts/test.sh).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
[ -x "$BUILD_DIR/zvonok_latency" ] || build_all
exec bash "$ROOT/tests/common/nullsink.sh" "$BUILD_DIR/zvonok_latency" "${1:-30}" "$ROOT/resources"
