#!/usr/bin/env bash
# Installs what the tests need, builds into $BUILD_DIR (default build/) and runs every test.
# The exit code is ctest's. Needs no display: tests bring their own (offscreen or Xvfb).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages "${BUILD_PACKAGES[@]}" \
    xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core faketime xclip \
    openbox tint2 xcompmgr wmctrl pulseaudio pulseaudio-utils procps libglib2.0-bin \
    espeak-ng
# The school server's page of computers is checked in a real browser.
ensure_packages chromium
build_all

cd "$BUILD_DIR"
set +e
ctest --output-on-failure -j2
rc=$?
set -e

# The tests that link no widgets (label nowidgets) once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own, so memory errors fail the run.
sanitized=$BUILD_DIR-sanitize
mapfile -t nowidgets_tests < <(ctest -N -L nowidgets | sed -n 's/^ *Test *#[0-9]*: //p')
cmake -S "$ROOT" -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVONOK_SANITIZE=ON
cmake --build "$sanitized" --parallel "$(nproc)" --target "${nowidgets_tests[@]}"
cd "$sanitized"
set +e
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -L nowidgets --output-on-failure -j2
sanitized_rc=$?
set -e
[ $rc -ne 0 ] || rc=$sanitized_rc
exit $rc
