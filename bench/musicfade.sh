#!/usr/bin/env bash
# The break music's fade envelope on a PulseAudio null sink: bash bench/musicfade.sh
# Builds first if needed (BUILD_DIR as for scripts/test.sh).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
[ -x "$BUILD_DIR/zvonok_musicfade" ] || build_all
exec bash "$ROOT/tests/common/nullsink.sh" "$BUILD_DIR/zvonok_musicfade"
