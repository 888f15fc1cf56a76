# shellcheck shell=bash
# Shared by the black-box tests of the real program under their own X server. A test is named after
# its script; it counts its cases in `passed` and `failed`, or fails step by step with `fail`.
# open_session gives it a temporary folder `tmp`, a private session and an X server; it adds the
# processes it starts to `pids`, which are killed at exit.

name=$(basename "$0" .sh)
passed=0
failed=0

say() { echo "$name: $*"; }
problem() { echo "$name: FAIL: $*" >&2; }
fail() {
    problem "$@"
    failed=1
}

# Exits unless every tool named after $1, the Debian packages that hold them, is installed.
need_tools() {
    local packages=$1 tool missing=()
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        problem "missing tools: ${missing[*]} (Debian packages: $packages)"
        exit 1
    fi
}

# Windows-1251 lines ended by CR LF, as the program's files are.
ansi() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1251; }

# The options and the one scheme "Основное" of a school around a break, in program folder $1:
# announcements with random voices, music on, both volumes full, the strip shown; lesson 1 ends
# at 8:45 with a one-minute break, lesson 2 begins at 8:46. Levelling is off, so what plays is at
# the bars' level, which the fades are measured against.
write_break_school() {
    local first second empty
    ansi 0 1 1 "" "" 1 0 1 1 1000 1000 0 0 0 0 "" "" "" 0 0 0 >"$1/setting.ini"
    ansi levelling=0 >"$1/options.ini"
    ansi "" "" --- "" "" --- "Основное" >"$1/local/spisok.ini"
    first=$(printf '8:00:8:45:45:1:%.0s' 1 2 3 4 5 6 7)
    second=$(printf '8:46:9:30:44:10:%.0s' 1 2 3 4 5 6 7)
    empty=$(printf ' :%.0s' $(seq 42))
    ansi "$first" "$second" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" \
        >"$1/local/Основное.ini"
}

# Runs the program in $progdir from the faked time $1 for $2 seconds (its log: $tmp/$3.log), then ends it.
run_from() {
    faketime "$1" "$progdir/zvonok" >"$tmp/$3.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    sleep "$2"
    # faketime runs the program as its child and does not pass the signal on; a program left
    # running would hold the program folder against the next start.
    pkill -TERM -P "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # Its lock carries a faked time that could look like a running instance to the next start.
    rm -f "$XDG_RUNTIME_DIR/Kvarella_Zvonok.lock"
}

# The temporary folder $tmp (zvonok-$1.*), a private session in it and an X server of its own.
open_session() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-$1.XXXXXX")
    private_session
    start_own_xvfb
}

# The program folder $progdir in $tmp: a copy of the program $prog, beside a copy of the folder $1
# when given.
copy_program() {
    progdir=$tmp/prog
    if [ $# -gt 0 ]; then
        cp -r "$1" "$progdir"
    else
        mkdir -p "$progdir"
    fi
    cp "$prog" "$progdir/zvonok"
    chmod +x "$progdir/zvonok"
}

# Runs the case function $1 and counts it as passed or failed under the description $2.
run_case() {
    if "$1"; then
        passed=$((passed + 1))
        say "ok: $2"
    else
        failed=$((failed + 1))
        say "not ok: $2"
    fi
}

# Nothing of the real user's session is touched: home, settings, data, cache and runtime folder
# live in $tmp; no outer display, session manager or bus is seen. Sets the clean-up trap.
private_session() {
    mkdir -p "$tmp/home/.config" "$tmp/home/.local/share" "$tmp/home/.cache" "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    export HOME=$tmp/home
    export XDG_CONFIG_HOME=$tmp/home/.config
    export XDG_DATA_HOME=$tmp/home/.local/share
    export XDG_CACHE_HOME=$tmp/home/.cache
    export XDG_RUNTIME_DIR=$tmp/runtime
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
    pids=()
    xvfb_pid=
    trap session_cleanup EXIT
    trap 'exit 130' INT TERM
}

session_cleanup() {
    local p
    {
        for p in "${pids[@]}"; do
            kill -KILL "$p"
        done
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid" && end_within 10 "$xvfb_pid" "the X server"
        for p in "${pids[@]}"; do
            wait "$p"
        done
    } 2>/dev/null
    if [ "$failed" -eq 0 ]; then
        rm -rf "$tmp"
    else
        echo "$name: logs and screenshots kept in $tmp" >&2
    fi
}

# Our own X server on a free display number; Xvfb writes the number once it accepts clients.
start_own_xvfb() {
    Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$tmp/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$tmp/display" ]; then
        failed=1
        problem "Xvfb did not start; its output:"
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=:$(head -n1 "$tmp/display")
    export DISPLAY
    say "virtual X server on $DISPLAY"
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

# Waits up to $1 seconds for $2, a process of this shell told to end, to end; past that it says that
# $3 did not end and kills it. Returns 1 when it had to be killed.
end_within() {
    if ! wait_for "$1" ended "$2"; then
        problem "$3 did not end within $1 s; killed"
        kill -KILL "$2" 2>/dev/null
        wait "$2" 2>/dev/null
        return 1
    fi
    wait "$2" 2>/dev/null
    return 0   # however it ended
}
ended() { ! kill -0 "$1" 2>/dev/null; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
panel_running() { wmctrl -l 2>/dev/null | grep -q ' tint2$'; }

# A school computer's desktop on the X server: the openbox window manager, a compositor and the
# tint2 panel in its stock configuration (taskbar, tray, clock). Needs openbox, xcompmgr, tint2,
# xprop and wmctrl.
start_desktop() {
    desktop_part openbox wm_running openbox --sm-disable || return 1
    xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
    pids+=($!)
    desktop_part tint2 panel_running tint2
}
# Starts the command in the remaining arguments, logged as $tmp/$1.log, and waits up to 10 s for
# the condition $2.
desktop_part() {
    local part=$1 ready=$2
    shift 2
    "$@" >"$tmp/$part.log" 2>&1 &
    pids+=($!)
    if ! wait_for 10 "$ready"; then
        failed=1
        problem "$part did not start"
        cat "$tmp/$part.log" >&2
        return 1
    fi
}

# The id of the single window titled exactly $1, as 0x-hex; empty if none.
window_named() {
    wmctrl -l | awk -v t="$1" '{ id = $1; $1 = $2 = $3 = ""; sub(/^ +/, ""); if ($0 == t) print id }' | head -n1
}

# The tray icon window of the program running as $prog_pid.
tray_icon() {
    local w
    for w in $(xdotool search --all --pid "$prog_pid" --class zvonok 2>/dev/null); do
        xwininfo -id "$w" | grep -q 'Width: 2[0-9]$' && { echo "$w"; return; }
    done
    # Once the search missed an icon the panel showed. tint2 logs each icon it docks, and the
    # tests run one program at a time: the newest docked icon that still exists is the program's.
    for w in $(sed -n 's/.*add_icon: \([0-9]*\) .*/\1/p' "$tmp/tint2.log" 2>/dev/null | tac); do
        xwininfo -id "$w" >/dev/null 2>&1 && { echo "$w"; return; }
    done
}

# What the program has on the display and what the panel docked, for a failure's report.
describe_windows() {
    local w
    echo "program pid $prog_pid:"
    ps -o pid,ppid,stat,etime,args --ppid "${faketime_pid:-0}" 2>/dev/null
    for w in $(xdotool search --class zvonok 2>/dev/null); do
        echo "zvonok window $w: $(xprop -id "$w" _NET_WM_PID 2>/dev/null)"
    done
    for w in $(xdotool search --all --pid "$prog_pid" --class zvonok 2>/dev/null); do
        xwininfo -id "$w" | awk '/Window id/ {id = $4} /Width/ {wd = $2} /Height/ {print "window", id, wd "x" $2}'
    done
    grep -a 'add_icon\|remove_icon' "$tmp/tint2.log" 2>/dev/null | tail -n 4
}

# Right-clicks the program's tray icon, which opens its menu; the case letter $1 names a failure.
open_tray_menu() {
    local icon X Y WIDTH HEIGHT
    icon=$(tray_icon)
    if [ -z "$icon" ]; then
        problem "$1: no tray icon of the program in the panel"
        return 1
    fi
    eval "$(xdotool getwindowgeometry --shell "$icon")"   # X Y WIDTH HEIGHT
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
    sleep 0.7
}
