# shellcheck shell=bash
# Shared by run.sh and test.sh: the repository root, the build folder, packages and the build.
# BUILD_DIR (default "build") is relative to the repository root unless absolute.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-build}
case $BUILD_DIR in
    /*) ;;
    *) BUILD_DIR=$ROOT/$BUILD_DIR ;;
esac

# The packages needed to build the program and its tests.
# shellcheck disable=SC2034  # used by the scripts that source this file
BUILD_PACKAGES=(qt6-base-dev qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good cmake g++ make
    pkgconf libxcb1-dev libxcb-shape0-dev qt6-webengine-dev qt6-base-private-dev qt6-translations-l10n
    libebur128-dev)

# Installs those of the given Debian packages that are not installed yet.
# As root through apt-get; otherwise names them and exits 1.
ensure_packages() {
    local missing=() p status
    for p in "$@"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        [ "$status" = installed ] || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them as root:  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Several builds may install at once; apt takes one at a time.
    (
        flock 9
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    ) 9>/tmp/zvonok-apt.lock
}

# Starts Xvfb (1366x768) on a free display number and exports DISPLAY. Xvfb writes the number once
# it accepts clients; its log goes to $1/xvfb.log. Sets XVFB_PID.
start_xvfb() {
    local dir=$1
    Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5>"$dir/display" 2>"$dir/xvfb.log" &
    # shellcheck disable=SC2034  # read by the scripts that source this file
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$dir/display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=:$(head -n1 "$dir/display")
    export DISPLAY
}

# Configures $BUILD_DIR and builds the given targets into it, or everything (tests, benchmarks,
# packaging) without any.
build_all() {
    echo "Building into $BUILD_DIR"
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
}

# Only what the demo runs: the program, its browser plugin and the demo folder beside them.
build_program() {
    build_all zvonok
}
