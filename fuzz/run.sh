#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a while.
#   bash fuzz/run.sh [seconds per harness, default 60] [harness ...]
# Harnesses: lines scheme setting schemelist evaluate. Builds into build-fuzz/; crashes are written
# there as crash-* files, and the corpus grows in build-fuzz/corpus/<harness>/.
# Needs: clang (Debian 12: clang-14) and qt6-base-dev.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${FUZZ_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-60}
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] || HARNESSES=(lines scheme setting schemelist evaluate)

command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
MOC=$(pkg-config --variable=libexecdir Qt6Core)/moc
mkdir -p "$OUT"
# The core's readers, and the moc output of the one header among them with Q_OBJECT.
"$MOC" "$ROOT/src/core/schemelist.h" -o "$OUT/moc_schemelist.cpp"
SOURCES=("$ROOT/src/core/textfile.cpp" "$ROOT/src/core/schedule.cpp" "$ROOT/src/core/tick.cpp"
         "$ROOT/src/core/settingsfile.cpp" "$ROOT/src/core/schemelist.cpp" "$OUT/moc_schemelist.cpp")
read -r -a QT_FLAGS <<<"$(pkg-config --cflags --libs Qt6Core)"

rc=0
for h in "${HARNESSES[@]}"; do
    bin=$OUT/fuzz_$h
    echo "== $h: building"
    clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$ROOT/src" -I"$ROOT/fuzz" "$ROOT/fuzz/fuzz_$h.cpp" "${SOURCES[@]}" "${QT_FLAGS[@]}" -o "$bin"
    mkdir -p "$OUT/corpus/$h"
    echo "== $h: running for $SECONDS_EACH s"
    (cd "$OUT" && "$bin" -max_total_time="$SECONDS_EACH" -max_len=65536 -print_final_stats=1 "$OUT/corpus/$h") || rc=1
done
exit $rc
