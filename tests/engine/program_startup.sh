#!/usr/bin/env bash
# Black-box test of the real zvonok program on its own virtual X server:
#   a. first start in an empty program folder, started from another working directory;
#   b. a second start while the first instance runs (message box, exit code 0);
#   c. a start after the first instance was killed with SIGKILL (stale lock is taken over).
# Usage: program_startup.sh PATH_TO_ZVONOK
set -u

prog=${1:?usage: program_startup.sh PATH_TO_ZVONOK}
name=program_startup
passed=0
failed=0

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

if [ ! -x "$prog" ]; then
    problem "no executable program at '$prog'"
    exit 1
fi
missing=()
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    problem "missing tools: ${missing[*]} (Debian packages: xvfb xdotool x11-utils)"
    exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-startup.XXXXXX")
progdir=$tmp/prog          # the program folder: only the executable at first
workdir=$tmp/work          # the working directory the program is started from
mkdir -p "$progdir" "$workdir"
cp "$prog" "$progdir/zvonok"
chmod +x "$progdir/zvonok"

private_session
start_own_xvfb

# Note: xdotool search needs --all, or --pid and --name match either condition.

# True while the process runs (a zombie counts as ended).
alive() {
    kill -0 "$1" 2>/dev/null || return 1
    local state
    state=$(sed -e 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Starts the program from the working directory; sets $started to its pid.
start_program() {
    (cd "$workdir" && exec "$progdir/zvonok") >"$tmp/$1.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Waits up to $2 seconds for process $1 to end; sets $exit_code (empty if still running).
wait_exit() {
    local deadline=$((SECONDS + $2))
    exit_code=
    while alive "$1" && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
    done
    alive "$1" && return 1
    wait "$1" 2>/dev/null
    exit_code=$?
    return 0
}

# A screenshot of window $1 (or "root") into the test folder, for debugging; ImageMagick's import.
shot() {
    if [ -x /usr/bin/import ]; then
        /usr/bin/import -window "$1" "$tmp/$2" 2>/dev/null \
            || echo "$name: note: could not take the screenshot $2" >&2
    fi
}

show_log() {
    if [ -s "$tmp/$1.log" ]; then
        echo "--- output of $1:" >&2
        tail -n 20 "$tmp/$1.log" >&2
    fi
}

# The exact first-start setting.ini: 21 lines, each ended by CR LF.
first_start_lines=(0 0 1 "" "" 1 0 0 0 0 0 0 1 1 1 "" "" "" 0 0 0)
printf '%s\r\n' "${first_start_lines[@]}" >"$tmp/expected-setting.ini"

first_pid=

case_first_start() {
    start_program first
    first_pid=$started
    local deadline=$((SECONDS + 10)) f missing_now
    while :; do
        missing_now=
        for f in setting.ini local server music; do
            [ -e "$progdir/$f" ] || missing_now+=" $f"
        done
        [ -z "$missing_now" ] && break
        if ! alive "$first_pid"; then
            problem "a: the program ended at first start before creating:$missing_now"
            show_log first
            return 1
        fi
        if [ $SECONDS -ge $deadline ]; then
            problem "a: after 10 s these are still missing beside the executable:$missing_now"
            show_log first
            return 1
        fi
        sleep 0.1
    done
    local ok=0
    if ! cmp -s "$tmp/expected-setting.ini" "$progdir/setting.ini"; then
        problem "a: setting.ini differs from the first-start content"
        echo "expected bytes:" >&2; od -c "$tmp/expected-setting.ini" >&2
        echo "written bytes:" >&2; od -c "$progdir/setting.ini" >&2
        ok=1
    fi
    for f in local server music; do
        if [ ! -d "$progdir/$f" ]; then
            problem "a: '$f' beside the executable is not a folder"
            ok=1
        fi
    done
    if [ -n "$(ls -A "$workdir")" ]; then
        problem "a: the program wrote into its working directory:"
        ls -lA "$workdir" >&2
        ok=1
    fi
    if ! alive "$first_pid"; then
        problem "a: the first instance ended on its own"
        show_log first
        ok=1
    fi
    # No tray here and the strip is off at first start: the settings window must be on screen.
    if [ -z "$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$first_pid" --name '^Расписание звонков$' 2>/dev/null)" ]; then
        problem "a: without a tray and with the strip off, the settings window is not shown"
        shot root first-start.png
        ok=1
    fi
    return $ok
}

case_second_start() {
    if [ -z "$first_pid" ] || ! alive "$first_pid"; then
        problem "b: the first instance is not running, so a second start cannot be tried"
        return 1
    fi
    start_program second
    local second_pid=$started box
    box=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$second_pid" --name '^Кварелла$' 2>/dev/null | head -n1)
    if [ -z "$box" ]; then
        if alive "$second_pid"; then
            problem "b: the second instance (pid $second_pid) showed no window titled 'Кварелла' within 10 s"
        else
            wait "$second_pid" 2>/dev/null
            problem "b: the second instance ended (exit code $?) without showing a message box"
        fi
        show_log second
        return 1
    fi
    shot "$box" second-instance-box.png
    # Answer the box the way a user does: focus it and press Return.
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return 2>/dev/null
    local ok=0
    if ! wait_exit "$second_pid" 5; then
        problem "b: the second instance still runs 5 s after Return was pressed on its message box"
        show_log second
        ok=1
    elif [ "$exit_code" -ne 0 ]; then
        problem "b: the second instance exited with code $exit_code, expected 0"
        show_log second
        ok=1
    fi
    if ! alive "$first_pid"; then
        problem "b: the first instance ended while the second one was started"
        show_log first
        ok=1
    fi
    return $ok
}

case_start_after_kill() {
    if [ -n "$first_pid" ]; then
        kill -KILL "$first_pid" 2>/dev/null
        wait "$first_pid" 2>/dev/null
    fi
    # Same settings as at first start, but with the strip shown (line 8), so there is a window to find.
    local lines=("${first_start_lines[@]}")
    lines[7]=1
    printf '%s\r\n' "${lines[@]}" >"$progdir/setting.ini"

    local begin=$SECONDS
    start_program after-kill
    local pid=$started strip
    strip=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Информер " Кварелла" v\. 1\.0\.5$' 2>/dev/null | head -n1)
    while alive "$pid" && [ $((SECONDS - begin)) -lt 3 ]; do
        sleep 0.2
    done
    local ok=0
    if ! alive "$pid"; then
        wait "$pid" 2>/dev/null
        problem "c: the program ended (exit code $?) when started after the previous instance was killed"
        show_log after-kill
        return 1
    fi
    local boxes
    boxes=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Кварелла$' 2>/dev/null)
    if [ -n "$boxes" ]; then
        problem "c: after a killed instance the program shows the 'already running' box instead of starting"
        shot root after-kill.png
        ok=1
    fi
    if [ -z "$strip" ]; then
        problem "c: no visible window named 'Информер \" Кварелла\" v. 1.0.5' appeared within 10 s"
        show_log after-kill
        shot root after-kill.png
        return 1
    fi
    # 302x36 at the bottom centre of the 1366x768 screen.
    local info x y w h
    info=$(xwininfo -id "$strip")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    if [ "$w" != 302 ] || [ "$h" != 36 ] || [ "$x" != 532 ] || [ "$y" != 732 ]; then
        problem "c: the strip is ${w}x${h} at ($x,$y); expected 302x36 at (532,732), the bottom centre of 1366x768"
        shot root after-kill.png
        ok=1
    fi
    return $ok
}

run_case case_first_start "a. first start writes setting.ini and folders beside the executable"
run_case case_second_start "b. a second start shows a message box and exits 0"
run_case case_start_after_kill "c. a start after a killed instance shows the strip"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
