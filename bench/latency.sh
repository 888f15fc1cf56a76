#!/usr/bin/env bash
# Bell latency on a PulseAudio null sink: bash bench/latency.sh [BELLS] [STARTS]
# (default 30 bells per mode, and the first bell after 7 separate start-ups).
# Builds first if needed (BUILD_DIR as for scripts/test.sh).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
[ -x "$BUILD_DIR/zvonok_latency" ] || build_all
exec bash "$ROOT/tests/common/nullsink.sh" bash -c '
    bench=$1 bells=$2 starts=$3 resources=$4
    for _ in $(seq "$starts"); do
        "$bench" --first "$resources"
    done | tee /dev/stderr | awk "{ sub(/ ms,.*/, \"\"); print \$NF + 0 }" | sort -n | awk "
        { v[NR] = \$1 }
        END { if (NR) printf \"first bell after start-up, audible: median %+.1f ms, max %+.1f ms (n=%d)\\n\", v[int((NR + 1) / 2)], v[NR], NR }"
    "$bench" "$bells" "$resources"
' latency "$BUILD_DIR/zvonok_latency" "${1:-30}" "${2:-7}" "$ROOT/resources"
