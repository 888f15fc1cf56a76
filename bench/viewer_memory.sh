#!/usr/bin/env bash
# On-demand benchmark (not run by the tests): the program's memory with the timetable viewer never
# opened, with it open on a page, and after closing it. Runs $BUILD_DIR/zvonok (BUILD_DIR defaults
# to build) in server mode against $BUILD_DIR/zvonok-server on loopback, on its own virtual X
# server with openbox. Prints the program's resident (RSS) and proportional (PSS) memory, and the
# PSS of the browser's helper processes.
set -euo pipefail

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need "$BUILD_DIR/zvonok" "$BUILD_DIR/zvonok-server" Xvfb openbox xdotool wmctrl iconv

bench_folder viewer-bench
mkdir -p "$tmp/prog" "$tmp/school/zvonok" "$tmp/school/raspisanie" "$tmp/home"
export HOME=$tmp/home LC_ALL=C.UTF-8
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

cp "$BUILD_DIR/zvonok" "$tmp/prog/"
cp -r "$BUILD_DIR/plugins" "$tmp/prog/"
printf '%s\r\n' "" "" "---" "" "" "---" "Смена" | iconv -f UTF-8 -t WINDOWS-1251 >"$tmp/school/zvonok/spisok.ini"
{ for _ in 1 2 3 4 5 6 7; do printf '8:00:8:45:45:10:'; done; printf '\r\n'; } >"$tmp/school/zvonok/Смена.ini"
{
    printf '<table border=1>'
    for i in $(seq 8); do printf '<tr><td>%d</td><td>Русский язык</td><td>каб. 12</td></tr>' "$i"; done
    printf '</table>'
} | iconv -f UTF-8 -t WINDOWS-1251 >"$tmp/school/raspisanie/$(date +%d.%m.%Y).ini"
start_school_server "$tmp/school"
server_settings "$tmp/prog" 1

start_xvfb "$tmp"
openbox >/dev/null 2>&1 &
pids+=($!)
# Russian short dates (dd.MM.yyyy) in the page addresses.
(cd "$tmp" && LC_ALL=ru_RU.UTF-8 exec "$tmp/prog/zvonok") >"$tmp/program.log" 2>&1 &
pid=$!
pids+=("$pid")

kb() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB$/\1/p" "/proc/$1/smaps_rollup"; }
helpers_pss() {
    local total=0 p
    for p in $(pgrep -f QtWebEngineProcess --parent "$pid" 2>/dev/null) \
             $(for q in $(pgrep -f QtWebEngineProcess --parent "$pid" 2>/dev/null); do pgrep --parent "$q"; done); do
        total=$((total + $(kb "$p" Pss)))
    done
    echo "$total"
}
report() {
    alive_or_exit
    awk -v what="$1" -v rss="$(kb "$pid" Rss)" -v pss="$(kb "$pid" Pss)" -v helpers="$(helpers_pss)" 'BEGIN {
        printf "%-24s program RSS %6.1f MB, PSS %6.1f MB; browser helpers PSS %6.1f MB\n", what, rss / 1024, pss / 1024, helpers / 1024
    }'
}
window() {
    local w
    for _ in $(seq 200); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            [ "$(xdotool getwindowname "$w")" = "$1" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    echo "No window \"$1\"; the program's output:" >&2; cat "$tmp/program.log" >&2; exit 1
}

window 'Информер " Кварелла" v. 1.0.5' >/dev/null
sleep 8
report "viewer never opened:"
# The side panel's timetable tab, as a user reaches it: the pointer moves onto it, then a click.
xdotool mousemove 3 260 sleep 0.1 mousemove 4 260 sleep 0.1 mousemove 5 261 sleep 1 click 1
window 'Расписание уроков ' >/dev/null
sleep 8
report "viewer open on a page:"
wmctrl -c 'Расписание уроков '
sleep 8
report "viewer closed:"
