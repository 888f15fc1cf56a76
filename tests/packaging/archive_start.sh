#!/usr/bin/env bash
# The portable archive: built by CPack, unpacked into an empty folder, and started there on a
# virtual X server. Checks the program folder's fixed parts, that nothing points back into the
# build, and that the program comes up and writes its first setting.ini beside itself.
# Usage: archive_start.sh BUILD_DIR
set -u
build=${1:?usage: archive_start.sh BUILD_DIR}
name=archive_start
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

fail() { echo "$name: FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-archive.XXXXXX")
pid=
cleanup() {
    { [ -n "$pid" ] && kill -KILL "$pid"; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID"; wait; } 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
archive=$(ls "$tmp"/out/zvonok-*.tar.gz 2>/dev/null | head -n1)
[ -n "$archive" ] || fail "no archive made"
echo "$name: the archive is $(du -k "$archive" | cut -f1) KiB"
mkdir "$tmp/unpacked"
tar -xzf "$archive" -C "$tmp/unpacked" || fail "archive does not unpack"
prog=$(ls -d "$tmp"/unpacked/zvonok-* | head -n1)

for part in zvonok plugins/zvonok-browser.so README.txt zvonok.desktop local/ server/ music/ icons/hicolor/scalable/apps/zvonok.svg \
            icons/hicolor/16x16/apps/zvonok.png icons/hicolor/256x256/apps/zvonok.png; do
    [ -e "$prog/$part" ] || fail "the archive lacks $part"
done
[ -x "$prog/zvonok" ] || fail "zvonok is not executable"
for part in usr etc lib; do [ ! -e "$prog/$part" ] || fail "the archive holds the Debian packages' $part/"; done
grep -qx 'Icon=zvonok' "$prog/zvonok.desktop" || fail "the desktop entry names no icon"
for binary in zvonok plugins/zvonok-browser.so; do
    if readelf -d "$prog/$binary" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
        fail "the library path of $binary points into the build folder"
    fi
    if readelf -S "$prog/$binary" | grep -q '\.debug_'; then
        fail "$binary carries debug information ($(du -k "$prog/$binary" | cut -f1) KiB)"
    fi
    if ldd "$prog/$binary" | grep -q 'not found'; then
        ldd "$prog/$binary"
        fail "libraries of $binary missing"
    fi
done
[ "$(identify -format '%wx%h' "$prog/icons/hicolor/48x48/apps/zvonok.png")" = 48x48 ] || fail "48x48 icon has the wrong size"

export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/home/.config QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
start_xvfb "$tmp"
(cd / && exec "$prog/zvonok") >"$tmp/zvonok.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    [ -s "$prog/setting.ini" ] && break
    sleep 0.1
done
[ -s "$prog/setting.ini" ] || { cat "$tmp/zvonok.log"; fail "no setting.ini after 10 s"; }
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$tmp/zvonok.log"; fail "the program ended"; }
[ "$(wc -l <"$prog/setting.ini")" -eq 21 ] || fail "setting.ini does not have 21 lines"
echo "$name: the archive $(basename "$archive") unpacks and starts"
