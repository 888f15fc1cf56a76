#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (CMake option ZVONOK_FUZZ) and runs each for a while.
#   bash fuzz/run.sh [seconds per harness, default 60] [harness ...]
# Harnesses: lines scheme setting schemelist daysoff evaluate greetingreply listscreening schoolrequest
# statusreport.
# Builds into build-fuzz/; crashes are written there as crash-* files, and the corpus grows in
# build-fuzz/corpus/<harness>/ (seeded from fuzz/seeds/<harness>/ where there is one).
# Needs: clang (Debian 12: clang-14) and the build packages of the program.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${FUZZ_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-60}
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] ||
    HARNESSES=(lines scheme setting schemelist daysoff evaluate greetingreply listscreening schoolrequest statusreport)

command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZVONOK_FUZZ=ON \
    "${launcher[@]}" >/dev/null
cmake --build "$OUT" --parallel "$(nproc)" --target "${HARNESSES[@]/#/fuzz_}"

rc=0
for h in "${HARNESSES[@]}"; do
    corpus=$OUT/corpus/$h
    mkdir -p "$corpus"
    # New inputs go to the first folder only: the seeds are read, never written.
    options=() seeds=()
    [ -f "$ROOT/fuzz/$h.dict" ] && options+=(-dict="$ROOT/fuzz/$h.dict")
    [ -d "$ROOT/fuzz/seeds/$h" ] && seeds+=("$ROOT/fuzz/seeds/$h")
    echo "== $h: running for $SECONDS_EACH s"
    (cd "$OUT" && "$OUT/fuzz/fuzz_$h" -max_total_time="$SECONDS_EACH" -max_len=65536 -print_final_stats=1 \
        "${options[@]}" "$corpus" "${seeds[@]}") || rc=1
done
exit $rc
