#!/usr/bin/env bash
# "Выравнивать громкость": measuring time per minute of audio (the shipped sounds and music, and
# 5-minute WAV and mp3 tracks), then the bells' onset with levelling on beside the same bells
# without it: bash bench/loudness.sh [BELLS] (default 30 bells per mode; see bench/latency.sh).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
[ -x "$BUILD_DIR/zvonok_loudnessbench" ] && [ -x "$BUILD_DIR/zvonok_latency" ] || build_all zvonok_loudnessbench zvonok_latency
"$BUILD_DIR/zvonok_loudnessbench" "$ROOT/resources"
exec bash "$ROOT/tests/common/nullsink.sh" "$BUILD_DIR/zvonok_latency" "${1:-30}"
