#!/usr/bin/env bash
# The side panel on a real X server: its resting place, the pointer passing through where no
# picture is, sliding out over a tab, and coming back by itself.
# Usage: panel_x11.sh PATH_TO_ZVONOK
set -u

prog=${1:?usage: panel_x11.sh PATH_TO_ZVONOK}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb xdotool x11-utils" Xvfb xdotool xwininfo

open_session panel
copy_program
# Local files, the strip and the side panel shown.
printf '%s\r\n' 0 1 1 "" "" 1 1 1 0 800 500 0 1 1 1 "" "" "" 0 0 0 >"$progdir/setting.ini"

"$progdir/zvonok" >"$tmp/prog.log" 2>&1 &
prog_pid=$!
pids+=("$prog_pid")

win=
for _ in $(seq 100); do
    win=$(xdotool search --name '^Боковая панель$' 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { fail "no side panel window"; cat "$tmp/prog.log" >&2; exit 1; }

# "X Y WIDTH" of the panel on the screen.
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} END {print x, y, w}'
}
# Waits up to $2 tenths of a second for the geometry $1.
wait_for_geometry() {
    local g
    for _ in $(seq "$2"); do
        g=$(geometry)
        [ "$g" = "$1" ] && return 0
        sleep 0.1
    done
    echo "$g"
    return 1
}

# 1366 x 768: at rest at -97, 768 / 2 - 170 = 214, only the tabs' last 8 columns on the screen.
got=$(wait_for_geometry "-97 214 105" 50) || fail "resting place: got '$got', want '-97 214 105'"

# Between two tabs (picture rows 98-101) nothing is drawn: the pointer passes through.
xdotool mousemove 3 313 sleep 0.1 mousemove 4 313
sleep 0.5
got=$(geometry)
[ "$got" = "-97 214 105" ] || fail "pointer between the tabs moved the panel: '$got'"

# Over a tab: the panel slides out to 202 pixels and comes back within a few seconds.
xdotool mousemove 3 300 sleep 0.1 mousemove 4 300
got=$(wait_for_geometry "-97 214 202" 30) || fail "pointer over a tab: got '$got', want '-97 214 202'"
xdotool mousemove 600 400
got=$(wait_for_geometry "-97 214 105" 50) || fail "no return to rest: got '$got'"

[ "$failed" -eq 0 ] && echo "$name: passed"
exit "$failed"
