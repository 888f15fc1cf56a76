#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): a hand-bell burst on the real program. A pupil at the
# tray presses "Звонки" → "Подать звонок" → "Перемена" PRESSES times (default 30), about one press
# a second, ending a few seconds before the break bell at 8:45; the lesson bell follows at 8:46.
# Both must ring: the journal must say "звучит" with an onset for each. Runs RUNS times (default 5)
# on a desktop under Xvfb with a PulseAudio null sink, prints each run's two lines and how many runs
# left a scheduled bell silent.
# Usage: bash bench/handbell_burst.sh [RUNS] [PRESSES]; the program is $BUILD_DIR/zvonok.
set -u

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
runs=${1:-5}
presses=${2:-30}
prog=$BUILD_DIR/zvonok
[ -x "$prog" ] || { echo "No $prog: build first (scripts/test.sh or scripts/run.sh)." >&2; exit 1; }
if [ -z "${ZVONOK_BURST_SINK:-}" ]; then
    ZVONOK_BURST_SINK=1 exec bash "$ROOT/tests/common/nullsink.sh" bash "${BASH_SOURCE[0]}" "$@"
fi
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

# shellcheck source=tests/common/xsession.sh
source "$ROOT/tests/common/xsession.sh"
open_session burst
start_desktop || exit 1
export FAKETIME_DONT_FAKE_MONOTONIC=1

# The shipped bells and voices, announcements with random voices at full volume, no music files.
# Lesson 1 ends at 8:45, lesson 2 begins at 8:46.
new_program_folder() {
    progdir=$tmp/run$1
    mkdir -p "$progdir/local" "$progdir/music"
    cp -r "$ROOT/resources/sound" "$progdir/sound"
    cp "$prog" "$progdir/zvonok"
    write_break_school "$progdir"
}

# faketime runs the program as its child, and `date` (through a shell) just before: only a child
# named zvonok is the program.
program_child() {
    prog_pid=$(pgrep -P "$faketime_pid" -x zvonok | head -n1)
    [ -n "$prog_pid" ]
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }

silent=0
for run in $(seq "$runs"); do
    new_program_folder "$run"
    # The presses take about a second each; the burst ends a few seconds before 8:45.
    start=$(date -d "2026-12-14 08:45:00 $((presses + 12)) seconds ago" '+%F %T')
    faketime "$start" "$progdir/zvonok" >"$tmp/run$run.log" 2>&1 &
    faketime_pid=$!
    pids+=("$faketime_pid")
    launched=$SECONDS
    if ! wait_for 5 program_child || ! wait_for 15 has_tray_icon; then
        problem "run $run: the program or its tray icon did not come up"
        exit 1
    fi
    pids+=("$prog_pid")
    for _ in $(seq "$presses"); do
        open_tray_menu "run $run" || exit 1
        # From the bottom: "Выход", "О программе", "Звонки" > "Настройки", "Обновить",
        # "Подать звонок" > "Начало урока", "Перемена".
        xdotool key Up Up Up Right Down Down Right Down Return
    done
    burst_end=$((SECONDS - launched))
    # Until 8:46:05.
    sleep $((presses + 12 + 65 - burst_end))
    kill -TERM "$prog_pid"
    end_within 15 "$faketime_pid" "the program" || kill -KILL "$prog_pid" 2>/dev/null
    rm -f "$XDG_RUNTIME_DIR/Kvarella_Zvonok.lock"
    journal=$progdir/journal/2026-12.txt
    hand=$(grep -c 'подан вручную' "$journal" 2>/dev/null)
    say "run $run: $hand presses journalled, the burst took $burst_end s after the start"
    rang=1
    for bell in $'08:45:00\t[^\t]*\tperemena' $'08:46:00\t[^\t]*\tbegin'; do
        line=$(grep "^2026-12-14 $bell"$'\t' "$journal" 2>/dev/null | head -n1 | tr -d '\r')
        say "  ${line:-no line for ${bell%%$'\t'*}}"
        [[ $line =~ $'\t'звучит$'\t'-?[0-9]+\ мс$ ]] || rang=0
    done
    [ $rang -eq 1 ] || silent=$((silent + 1))
done
say "$silent of $runs runs left a scheduled bell after the burst silent"
