#!/usr/bin/env bash
# Black-box test of the real zvonok program on its own virtual X server:
#   a. first start in an empty program folder, started from another working directory;
#   b. a start after the first copy was killed with SIGKILL (its stale locks are taken over);
#   c. a second start in the same session brings the running copy's settings window to the front
#      and ends with exit code 0, saying nothing;
#   d. a copy started in another session on the same program folder ends naming the folder, while
#      one on another folder runs;
#   e. --folder "" is refused with a message and writes nothing into the working directory.
# Usage: program_startup.sh PATH_TO_ZVONOK
set -u

prog=${1:?usage: program_startup.sh PATH_TO_ZVONOK}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

if [ ! -x "$prog" ]; then
    problem "no executable program at '$prog'"
    exit 1
fi
need_tools "xvfb xdotool x11-utils" Xvfb xdotool xwininfo

open_session startup
copy_program               # the program folder: only the executable at first
workdir=$tmp/work          # the working directory the program is started from
mkdir -p "$workdir"

# Note: xdotool search needs --all, or --pid and --name match either condition.

# True while the process runs (a zombie counts as ended).
alive() {
    kill -0 "$1" 2>/dev/null || return 1
    local state
    state=$(sed -e 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Starts the program from the working directory, logged as $tmp/$1.log, with the remaining
# arguments; sets $started to its pid. $runtime_dir, when set, is the session's runtime folder.
start_program() {
    local log=$1
    shift
    (cd "$workdir" && XDG_RUNTIME_DIR=${runtime_dir:-$XDG_RUNTIME_DIR} exec "$progdir/zvonok" "$@") >"$tmp/$log.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Another user session: a runtime folder of its own.
new_session_runtime() {
    mkdir -m 700 "$tmp/$1"
    echo "$tmp/$1"
}

# Answers the message box of process $1 as a user does (focus it, press Return) and waits up to
# 5 s for the process to end; sets $exit_code. The case letter $2 names a failure.
answer_box_and_wait() {
    local box
    box=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$1" --name '^Кварелла$' 2>/dev/null | head -n1)
    if [ -z "$box" ]; then
        if alive "$1"; then
            problem "$2: process $1 showed no message box titled 'Кварелла' within 10 s"
        else
            wait "$1" 2>/dev/null
            problem "$2: process $1 ended (exit code $?) without showing a message box"
        fi
        return 1
    fi
    shot "$box" "$2-box.png"
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return 2>/dev/null
    if ! wait_exit "$1" 5; then
        problem "$2: process $1 still runs 5 s after Return was pressed on its message box"
        return 1
    fi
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
        problem "a: the first copy ended on its own"
        show_log first
        ok=1
    fi
    # No tray here and the strip is off at first start: the settings window must be on screen.
    if [ -z "$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$first_pid" --name '^Расписание звонков$' 2>/dev/null)" ]; then
        problem "a: without a tray and with the strip off, the settings window is not shown"
        shot root first-start.png
        ok=1
    fi
    # And the strip with it: without a tray its text opens the menu, so closing the settings never
    # leaves a program nobody can reach.
    if [ -z "$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$first_pid" --name '^Информер " Кварелла" v\. 1\.0\.5$' 2>/dev/null)" ]; then
        problem "a: without a tray the strip is not on screen beside the first-start settings"
        shot root first-start-strip.png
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
    first_pid=$pid
    strip=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Информер " Кварелла" v\. 1\.0\.5$' 2>/dev/null | head -n1)
    while alive "$pid" && [ $((SECONDS - begin)) -lt 3 ]; do
        sleep 0.2
    done
    local ok=0
    if ! alive "$pid"; then
        wait "$pid" 2>/dev/null
        problem "b: the program ended (exit code $?) when started after the previous copy was killed"
        show_log after-kill
        return 1
    fi
    local boxes
    boxes=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Кварелла$' 2>/dev/null)
    if [ -n "$boxes" ]; then
        problem "b: after a killed copy the program shows a message box instead of starting: a lock of the killed copy was not taken over"
        shot root after-kill.png
        ok=1
    fi
    if [ -z "$strip" ]; then
        problem "b: no visible window named 'Информер \" Кварелла\" v. 1.0.5' appeared within 10 s"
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
        problem "b: the strip is ${w}x${h} at ($x,$y); expected 302x36 at (532,732), the bottom centre of 1366x768"
        shot root after-kill.png
        ok=1
    fi
    return $ok
}

settings_window_of() {
    xdotool search --all --onlyvisible --pid "$1" --name '^Расписание звонков$' 2>/dev/null | head -n1
}
focused_window() { xdotool getwindowfocus 2>/dev/null; }
# Conditions for wait_for, on the first copy's settings window.
settings_shown() { [ -n "$(settings_window_of "$first_pid")" ]; }
settings_focused() { [ "$(focused_window)" = "$1" ]; }

case_second_start() {
    if [ -z "$first_pid" ] || ! alive "$first_pid"; then
        problem "c: the first copy is not running, so a second start cannot be tried"
        return 1
    fi
    # The strip is shown, so the first copy keeps its settings window closed.
    if [ -n "$(settings_window_of "$first_pid")" ]; then
        problem "c: the settings window is open before the second start, so bringing it up proves nothing"
        return 1
    fi
    start_program second
    local second_pid=$started ok=0 settings=
    if ! wait_exit "$second_pid" 15; then
        problem "c: the second start still runs after 15 s"
        show_log second
        return 1
    fi
    if [ "$exit_code" -ne 0 ]; then
        problem "c: the second start exited with code $exit_code, expected 0"
        ok=1
    fi
    if [ -s "$tmp/second.log" ]; then
        problem "c: the second start was not quiet"
        show_log second
        ok=1
    fi
    wait_for 5 settings_shown
    settings=$(settings_window_of "$first_pid")
    if [ -z "$settings" ]; then
        problem "c: the running copy's settings window is not on screen 5 s after the second start"
        shot root second-start.png
        return 1
    fi
    if ! wait_for 5 settings_focused "$settings"; then
        problem "c: the settings window ($settings) is shown but has no focus; the focus is on $(focused_window)"
        shot root second-start.png
        ok=1
    fi
    if ! alive "$first_pid"; then
        problem "c: the first copy ended while the second one was started"
        show_log first
        ok=1
    fi
    return $ok
}

case_other_session_same_folder() {
    if [ -z "$first_pid" ] || ! alive "$first_pid"; then
        problem "d: the first copy is not running, so a copy in another session cannot be tried"
        return 1
    fi
    local ok=0 runtime_dir
    runtime_dir=$(new_session_runtime runtime-d)
    start_program other-session
    local pid=$started
    if ! answer_box_and_wait "$pid" d; then
        show_log other-session
        return 1
    fi
    if [ "$exit_code" -ne 1 ]; then
        problem "d: the copy on a folder in use exited with code $exit_code, expected 1"
        ok=1
    fi
    if ! grep -qF "$progdir" "$tmp/other-session.log"; then
        problem "d: the copy on a folder in use did not name the folder $progdir"
        show_log other-session
        ok=1
    fi
    if ! alive "$first_pid"; then
        problem "d: the first copy ended when a copy in another session started on its folder"
        show_log first
        ok=1
    fi
    # Another folder in that session is free: the lock is the folder's, not the computer's.
    start_program other-folder --folder "$tmp/other-folder"
    pid=$started
    sleep 3
    if ! alive "$pid"; then
        wait "$pid" 2>/dev/null
        problem "d: a copy on another folder in the other session ended (exit code $?)"
        show_log other-folder
        ok=1
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return $ok
}

case_empty_folder() {
    local ok=0 runtime_dir
    runtime_dir=$(new_session_runtime runtime-e)
    start_program empty-folder --folder ""
    local pid=$started
    if ! answer_box_and_wait "$pid" e; then
        show_log empty-folder
        return 1
    fi
    if [ "$exit_code" -ne 2 ]; then
        problem "e: --folder \"\" exited with code $exit_code, expected 2"
        ok=1
    fi
    if ! grep -q -- '--folder' "$tmp/empty-folder.log"; then
        problem "e: the message does not say what was wrong with --folder"
        show_log empty-folder
        ok=1
    fi
    if [ -n "$(ls -A "$workdir")" ]; then
        problem "e: --folder \"\" wrote into the working directory:"
        ls -lA "$workdir" >&2
        ok=1
    fi
    return $ok
}

run_case case_first_start "a. first start writes setting.ini and folders beside the executable"
run_case case_start_after_kill "b. a start after a killed copy shows the strip"
run_case case_second_start "c. a second start brings the settings window to the front and exits 0 quietly"
run_case case_other_session_same_folder "d. a copy in another session on the same folder ends naming it"
run_case case_empty_folder "e. --folder \"\" is refused and writes nothing into the working directory"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
