#!/usr/bin/env bash
# Installs what the tests need, builds into $BUILD_DIR (default build/) and runs every test.
# The exit code is ctest's. Needs no display: tests bring their own (offscreen or Xvfb).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages "${BUILD_PACKAGES[@]}" \
    xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core faketime pulseaudio pulseaudio-utils
build_all

cd "$BUILD_DIR"
set +e
ctest --output-on-failure -j2
rc=$?
set -e
exit $rc
