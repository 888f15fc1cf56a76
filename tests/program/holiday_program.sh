#!/usr/bin/env bash
# Black-box test of the real zvonok program on its own virtual X server with a faked clock:
# local/kanikuly.ini names Monday 14.12.2026 a holiday. Started at 7:59:57 that Monday the program
# rings nothing at 8:00 and journals the day once; started at 7:59:57 on Tuesday it rings at 8:00.
# Usage: holiday_program.sh PATH_TO_ZVONOK
set -u

prog=${1:?usage: holiday_program.sh PATH_TO_ZVONOK}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb faketime" Xvfb faketime

open_session holiday
copy_program
mkdir -p "$progdir/local"
# Strip shown, announcements on, the local source.
ansi 0 1 1 "" "" 1 0 1 0 800 500 0 1 1 1 "" "" "" 0 0 0 >"$progdir/setting.ini"
ansi "" "" --- "" "" --- "Основное" >"$progdir/local/spisok.ini"
lesson=$(printf '8:00:8:45:45:10:%.0s' 1 2 3 4 5 6 7)
empty=$(printf ' :%.0s' $(seq 42))
ansi "$lesson" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" \
    >"$progdir/local/Основное.ini"
ansi "14.12.2026 Праздничный день" >"$progdir/local/kanikuly.ini"
export FAKETIME_DONT_FAKE_MONOTONIC=1

journal=$progdir/journal/2026-12.txt

case_holiday_monday() {
    run_from '2026-12-14 07:59:57' 7 monday
    local ok=0
    if grep -q $'\tbegin\t' "$journal" 2>/dev/null; then
        problem "the holiday Monday rang:"; cat "$journal" >&2; ok=1
    fi
    local told
    told=$(grep -c $'\tдень без звонков\t.*звонков нет: Праздничный день' "$journal" 2>/dev/null)
    if [ "${told:-0}" != 1 ]; then
        problem "the journal does not hold one line for the day without bells:"
        cat "$journal" >&2 2>/dev/null; tail -n 20 "$tmp/monday.log" >&2; ok=1
    fi
    return $ok
}

case_tuesday_rings() {
    run_from '2026-12-15 07:59:57' 7 tuesday
    if ! grep -q $'^2026-12-15 08:00:00\tОсновное\tbegin\t' "$journal" 2>/dev/null; then
        problem "Tuesday did not ring at 8:00:"
        cat "$journal" >&2 2>/dev/null; tail -n 20 "$tmp/tuesday.log" >&2
        return 1
    fi
}

run_case case_holiday_monday "a holiday Monday rings nothing and is journalled once"
run_case case_tuesday_rings "the next Tuesday rings at 8:00"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
