#!/usr/bin/env bash
# Black-box test of the strip on a real desktop: the program on its own virtual X server with the
# openbox window manager, the tint2 panel (stock configuration: taskbar, tray, clock) and a compositor,
# checked from outside with xprop, wmctrl and xdotool:
#   a. the strip is above, off the taskbar and off the pager, and does not take the focus at start;
#   b. a click on the strip's text reaches the panel button under it;
#   c. the panel lists no window of the program but the settings window while it is open, which
#      opens wholly inside the desktop's work area; the strip comes back without taking the focus;
#   d. after another always-on-top window is raised over the strip, the strip is on top again within 2 s;
#   e. "О программе" from the tray menu opens its window, which closes while the program runs on.
# Usage: strip_desktop.sh PATH_TO_ZVONOK DEMO_PROGRAM_FOLDER
# With STRIP_DESKTOP_SCREENSHOT=FILE, a screenshot of the desktop after a. is copied there; with
# STRIP_DESKTOP_ABOUT_SCREENSHOT=FILE, one with the "О программе" window open.
set -u

prog=${1:?usage: strip_desktop.sh PATH_TO_ZVONOK DEMO_PROGRAM_FOLDER}
demo=${2:?usage: strip_desktop.sh PATH_TO_ZVONOK DEMO_PROGRAM_FOLDER}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb openbox tint2 xcompmgr x11-utils wmctrl xdotool" \
    Xvfb openbox tint2 xcompmgr xprop wmctrl xdotool xwininfo xmessage

open_session desktop
copy_program "$demo"

start_desktop || exit 1

# Window ids in hexadecimal without leading zeros, as xprop prints them.
norm() { printf '0x%x\n' "$(($1))"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p' | head -n1; }
wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
# Position of window $1 in the stacking order, bottom first; -1 if not managed.
stack_index() {
    local want i=0 w
    want=$(norm "$1")
    for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
        [ "$(norm "$w")" = "$want" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo -1
}
# Managed windows of process $1 that a taskbar lists (no skip-taskbar state), one id a line.
listed_windows_of() {
    local w
    for w in $(wmctrl -lp | awk -v p="$1" '$3 == p { print $1 }'); do
        wm_state "$w" | grep -q _NET_WM_STATE_SKIP_TASKBAR || norm "$w"
    done
}
# Conditions for wait_for (it runs them again each time).
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
is_active() { [ "$(active_window)" = "$1" ]; }
above() { [ "$(stack_index "$1")" -gt "$(stack_index "$2")" ]; }
shot() { [ -x /usr/bin/import ] && /usr/bin/import -window root "$tmp/$1" 2>/dev/null; }

# Five other windows with panel buttons; the last one is where the user types.
others=()
for i in 1 2 3 4 5; do
    xmessage -geometry "260x60+$((40 + 60 * i))+$((60 * i))" -title "window $i" "window $i" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 has_window "window $i" || { failed=1; problem "window $i did not appear"; exit 1; }
    others+=("$(norm "$(window_named "window $i")")")
done
typing=${others[4]}
wmctrl -i -a "$typing"
if ! wait_for 5 is_active "$typing"; then
    failed=1
    problem "the window manager did not activate '$typing'"
    exit 1
fi

(cd "$progdir" && exec ./zvonok) >"$tmp/zvonok.log" 2>&1 &
prog_pid=$!
pids+=("$prog_pid")
strip=
find_strip() {
    strip=$(window_named 'Информер " Кварелла" v. 1.0.5')
    [ -n "$strip" ] && xwininfo -id "$strip" | grep -q 'Absolute upper-left Y: *732'
}
if ! wait_for 15 find_strip; then
    failed=1
    problem "the strip did not appear at the bottom edge within 15 s"
    tail -n 20 "$tmp/zvonok.log" >&2
    shot no-strip.png
    exit 1
fi
strip=$(norm "$strip")
sleep 2   # a couple of placement rounds

case_states_and_focus() {
    local ok=0 st s
    st=$(wm_state "$strip")
    for s in ABOVE SKIP_TASKBAR SKIP_PAGER; do
        grep -q "_NET_WM_STATE_$s" <<<"$st" || { problem "a: the strip lacks _NET_WM_STATE_$s: $st"; ok=1; }
    done
    if [ "$(active_window)" != "$typing" ]; then
        problem "a: after start the active window is $(active_window), not the window the user typed in ($typing)"
        ok=1
    fi
    if [ -n "$(listed_windows_of "$prog_pid")" ]; then
        problem "a: the panel lists windows of the program: $(listed_windows_of "$prog_pid" | tr '\n' ' ')"
        ok=1
    fi
    shot desktop.png
    if [ -n "${STRIP_DESKTOP_SCREENSHOT:-}" ] && [ -f "$tmp/desktop.png" ]; then
        cp "$tmp/desktop.png" "$STRIP_DESKTOP_SCREENSHOT"
    fi
    return $ok
}

# A point on the strip's text over the panel (tint2 is the bottom 30 pixels) belongs to the panel:
# the pointer there is in tint2's window, and tint2's left click toggles the window whose button
# lies there, so the active window changes.
pointer_window() { norm "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"; }
# The window manager's frame around window $1 (the window itself if it has none).
frame_of() {
    local parent
    parent=$(xwininfo -tree -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$parent" ] && [ "$(norm "$parent")" != "$(norm "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')")" ]; then
        norm "$parent"
    else
        norm "$1"
    fi
}
pointer_in() { [ "$(pointer_window)" = "$1" ]; }
case_click_through() {
    local before after x y panel
    panel=$(frame_of "$(wmctrl -l | awk '/ tint2$/ { print $1 }')")
    x=$(xwininfo -id "$strip" | sed -n 's/^ *Absolute upper-left X: *//p')
    x=$((x + 151))
    y=753
    xdotool mousemove "$x" "$y"
    if ! wait_for 3 pointer_in "$panel"; then
        problem "b: the pointer at ($x,$y) on the strip's text is in window $(pointer_window), not in the panel $panel"
        shot click-through.png
        return 1
    fi
    before=$(active_window)
    xdotool click 1
    sleep 1
    after=$(active_window)
    if [ "$after" = "$before" ] && ! wm_state "$before" | grep -q _NET_WM_STATE_HIDDEN; then
        problem "b: a click at ($x,$y) on the strip's text changed nothing on the panel under it"
        shot click-through.png
        return 1
    fi
    xdotool mousemove 10 10
    wmctrl -i -a "$typing"
    wait_for 5 is_active "$typing"
}

case_settings_on_taskbar() {
    local x y w h ok=0 settings listed
    open_tray_menu c || return 1
    # From the bottom, so a clock warning at the top does not shift the items; "Расписание уроков"
    # and "Меню" are disabled in the local source and skipped.
    xdotool key Up Up Up Right Return   # "Выход", "О программе", "Звонки" > "Настройки"
    if ! wait_for 5 has_window 'Расписание звонков'; then
        problem "c: the settings window did not open from the tray menu"
        shot no-settings.png
        return 1
    fi
    settings=$(norm "$(window_named 'Расписание звонков')")
    sleep 1
    listed=$(listed_windows_of "$prog_pid")
    if [ "$listed" != "$settings" ]; then
        problem "c: with the settings window open the panel lists '$listed', expected only $settings"
        ok=1
    fi
    # The frame: client position and size plus _NET_FRAME_EXTENTS (left, right, top, bottom).
    local info ext area l r t b ax ay aw ah
    info=$(xwininfo -id "$settings")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    ext=$(xprop -id "$settings" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r l r t b <<<"$ext"
    area=$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
    read -r ax ay aw ah _ <<<"$area"
    if [ $((x - l)) -lt "$ax" ] || [ $((y - t)) -lt "$ay" ] || [ $((x + w + r)) -gt $((ax + aw)) ] ||
        [ $((y + h + b)) -gt $((ay + ah)) ]; then
        problem "c: the settings window's frame ($((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))) is not inside the work area ($ax,$ay ${aw}x$ah)"
        shot settings.png
        ok=1
    fi
    wmctrl -i -c "$settings"
    if ! wait_for 5 no_window 'Расписание звонков'; then
        problem "c: the settings window did not close"
        return 1
    fi
    wmctrl -i -a "$typing"
    sleep 2   # the strip comes back within a second
    if [ -n "$(listed_windows_of "$prog_pid")" ]; then
        problem "c: after the settings window closed the panel lists: $(listed_windows_of "$prog_pid" | tr '\n' ' ')"
        ok=1
    fi
    if [ "$(active_window)" != "$typing" ]; then
        problem "c: the strip, brought back, took the focus: active window $(active_window), expected $typing"
        ok=1
    fi
    return $ok
}

case_back_on_top() {
    local cover
    xmessage -geometry 500x80+430+700 -title "cover" "always on top" >/dev/null 2>&1 &
    pids+=($!)
    if ! wait_for 10 has_window cover; then
        problem "d: the covering window did not appear"
        return 1
    fi
    cover=$(norm "$(window_named cover)")
    wmctrl -i -r "$cover" -b add,above
    # The program is held still while the other window is raised over the strip, so that the strip's
    # next round cannot come first; then it runs on and must raise the strip itself.
    kill -STOP "$prog_pid"
    wmctrl -i -a "$cover"
    if ! wait_for 3 above "$cover" "$strip"; then
        kill -CONT "$prog_pid"
        problem "d: the always-on-top window $cover never got above the strip $strip, so the test shows nothing"
        xprop -root _NET_CLIENT_LIST_STACKING >&2
        return 1
    fi
    kill -CONT "$prog_pid"
    local begin=$SECONDS
    if ! wait_for 2 above "$strip" "$cover"; then
        problem "d: 2 s after another always-on-top window covered it, the strip is still below it"
        shot covered.png
        return 1
    fi
    say "d: strip on top again after about $((SECONDS - begin)) s"
    if [ "$(active_window)" = "$strip" ]; then
        problem "d: the strip took the focus when it came back to the front"
        return 1
    fi
    return 0
}

case_about() {
    local about
    open_tray_menu e || return 1
    xdotool key Up Up Return   # "Выход", "О программе"
    if ! wait_for 5 has_window 'О программе'; then
        problem "e: the \"О программе\" window did not open from the tray menu"
        shot no-about.png
        return 1
    fi
    about=$(norm "$(window_named 'О программе')")
    sleep 1
    shot about.png
    if [ -n "${STRIP_DESKTOP_ABOUT_SCREENSHOT:-}" ] && [ -f "$tmp/about.png" ]; then
        cp "$tmp/about.png" "$STRIP_DESKTOP_ABOUT_SCREENSHOT"
    fi
    wmctrl -i -c "$about"
    if ! wait_for 5 no_window 'О программе'; then
        problem "e: the \"О программе\" window did not close"
        return 1
    fi
    sleep 1
    if ! kill -0 "$prog_pid" 2>/dev/null; then
        problem "e: the program ended when the \"О программе\" window closed"
        return 1
    fi
    return 0
}

run_case case_states_and_focus "a. strip above, off taskbar and pager, focus left with the user"
run_case case_click_through "b. a click on the strip's text reaches the panel under it"
run_case case_settings_on_taskbar "c. only the open settings window is on the panel, inside the work area"
run_case case_back_on_top "d. the strip is back on top within 2 s of being covered"
run_case case_about "e. \"О программе\" opens from the tray menu"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
