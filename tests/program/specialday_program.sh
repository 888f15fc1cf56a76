#!/usr/bin/env bash
# Black-box test of the real zvonok program on its own virtual X server with a faked clock:
# local/osobye.ini makes Saturday 26.12.2026 a working Saturday "как пятница". The scheme rings at
# 8:00 on Fridays and at 9:00 on Saturdays. Started at 7:59:57 that Saturday the program rings
# Friday's 8:00 bell and journals the day once; without the file the same Saturday is silent at 8:00.
# Usage: specialday_program.sh PATH_TO_ZVONOK
set -u

prog=${1:?usage: specialday_program.sh PATH_TO_ZVONOK}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb faketime" Xvfb faketime

open_session specialday
copy_program
mkdir -p "$progdir/local"
# Strip shown, announcements on, the local source.
ansi 0 1 1 "" "" 1 0 1 0 800 500 0 1 1 1 "" "" "" 0 0 0 >"$progdir/setting.ini"
ansi "" "" --- "" "" --- "Основное" >"$progdir/local/spisok.ini"
nine=$(printf '9:00:9:45:45:10:%.0s' 1 2 3 4)
lesson="${nine}8:00:8:45:45:10:9:00:9:45:45:10: : : : : : :"
empty=$(printf ' :%.0s' $(seq 42))
ansi "$lesson" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" \
    >"$progdir/local/Основное.ini"
export FAKETIME_DONT_FAKE_MONOTONIC=1

journal=$progdir/journal/2026-12.txt

case_working_saturday() {
    ansi "26.12.2026 | как пятница | Рабочая суббота" >"$progdir/local/osobye.ini"
    run_from '2026-12-26 07:59:57' 7 saturday
    local ok=0
    if ! grep -q $'^2026-12-26 08:00:00\tОсновное\tbegin\t' "$journal" 2>/dev/null; then
        problem "the working Saturday did not ring Friday's 8:00 bell:"
        cat "$journal" >&2 2>/dev/null; tail -n 20 "$tmp/saturday.log" >&2; ok=1
    fi
    local told
    told=$(grep -c $'\tособый день\t-\tкак пятница (Рабочая суббота)' "$journal" 2>/dev/null)
    if [ "${told:-0}" != 1 ]; then
        problem "the journal does not hold one line for the special day:"
        cat "$journal" >&2 2>/dev/null; ok=1
    fi
    return $ok
}

case_usual_saturday() {
    rm -f "$progdir/local/osobye.ini" "$journal"
    run_from '2026-12-26 07:59:57' 7 usual
    if grep -q $'\tbegin\t' "$journal" 2>/dev/null; then
        problem "a usual Saturday rang at 8:00:"; cat "$journal" >&2
        return 1
    fi
}

run_case case_working_saturday "a Saturday \"как пятница\" rings Friday's 8:00 bell and is journalled once"
run_case case_usual_saturday "the same Saturday without osobye.ini is silent at 8:00"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
