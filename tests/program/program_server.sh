#!/usr/bin/env bash
# Black-box test of the real zvonok program against the real zvonok-server, on its own X server:
#   a. the server is down at start: the strip waits; the server comes up: the strip shows its scheme;
#   b. the server stops: the program, its strip and its bells keep running;
#   c. the server comes back with a changed list: "Обновить" brings the new scheme;
#   d. "Расписание уроков" opens the viewer on the server's timetable page of today, drawn by the
#      embedded browser through the X server's OpenGL.
# Usage: program_server.sh PATH_TO_ZVONOK PATH_TO_ZVONOK_SERVER
set -u
prog=${1:?usage: program_server.sh ZVONOK ZVONOK_SERVER}
server=${2:?usage: program_server.sh ZVONOK ZVONOK_SERVER}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xwininfo iconv compare import convert

open_session server-test
copy_program
cp -r "$(dirname "$prog")/plugins" "$progdir/"
school=$tmp/school
mkdir -p "$school/zvonok" "$school/raspisanie"
server_pid=
# One lesson half a day away from now, so the strip's text stays the same from minute to minute.
lesson_hour=$(( (10#$(date +%H) + 12) % 24 ))
lesson_line() { for _ in 1 2 3 4 5 6 7; do printf '%d:00:%d:45:45:10:' "$lesson_hour" "$lesson_hour"; done; }
empty_line() { printf ' :%.0s' $(seq 42); }
scheme() {
    { lesson_line; printf '\r\n'; for _ in $(seq 9); do empty_line; printf '\r\n'; done; } >"$school/zvonok/$1.ini"
}
ansi "" "" "---" "" "" "---" "Первая смена" >"$school/zvonok/spisok.ini"
scheme "Первая смена"
printf 'pw-%s\n' "$RANDOM$RANDOM" >"$tmp/password"
chmod 600 "$tmp/password"   # the server refuses a password file others can read

start_server() {
    "$server" --folder "$school" --listen 127.0.0.1 --tcp-port "$1" --http-port "$2" --user school \
        --password-file "$tmp/password" 2>>"$tmp/server.log" &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 50); do
        grep -q 'greeting on TCP port' "$tmp/server.log" 2>/dev/null && [ "$(grep -c 'greeting on' "$tmp/server.log")" -ge "$3" ] && return 0
        sleep 0.1
    done
    fail "zvonok-server did not start"; cat "$tmp/server.log" >&2; exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=; }

# Free ports: let the server choose them once, then keep them.
start_server 0 0 1
tcp_port=$(sed -n 's/.*greeting on TCP port \([0-9]*\).*/\1/p' "$tmp/server.log" | head -n1)
http_port=$(sed -n 's/.*HTTP on port \([0-9]*\).*/\1/p' "$tmp/server.log" | head -n1)
stop_server

# Server source, strip shown, the address and port of the school server.
lines=(1 0 1 127.0.0.1 "$tcp_port" 1 0 1 0 0 0 0 1 1 1 "" "" "" 0 0 0)
printf '%s\r\n' "${lines[@]}" >"$progdir/setting.ini"

# The page addresses carry the date in the regional short form: dd.MM.yyyy here.
(cd "$tmp" && LC_ALL=ru_RU.UTF-8 exec "$progdir/zvonok") >"$tmp/program.log" 2>&1 &
prog_pid=$!
pids+=("$prog_pid")
# The visible window of the program with this exact title, waited for up to $2 seconds. Titles are
# compared as xdotool reads them (UTF-8): the program's regional settings are not installed for the
# C library here, so its Latin-1 WM_NAME cannot carry Cyrillic.
find_window() {
    local w
    for _ in $(seq $(($2 * 10))); do
        for w in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
            [ "$(xdotool getwindowname "$w")" = "$1" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
strip=$(find_window 'Информер " Кварелла" v. 1.0.5' 10)
[ -n "$strip" ] || { fail "no strip window"; exit 1; }
shot() { import -window "$strip" "$tmp/$1.png"; }
same() { [ "$(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1)" = 0 ]; }
# Waits up to $2 tenths of a second for the file $1.
wait_for_file() {
    for _ in $(seq "$2"); do
        [ -f "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# a. Down at start: the waiting text; up: the scheme within one retry (10 s).
sleep 2
shot waiting
import -window root "$tmp/screen-waiting.png"
start_server "$tcp_port" "$http_port" 2
wait_for_file "$progdir/server/Первая смена.ini" 150
sleep 1.5
shot first
import -window root "$tmp/screen-first.png"
if ! cmp -s "$progdir/server/Первая смена.ini" <(cat "$school/zvonok/Первая смена.ini"; printf '\r\n'); then
    fail "a: server/Первая смена.ini is not the server's file plus CR LF"
fi
same waiting first && fail "a: the strip did not change when the server came up"
grep -q 'GET /zvonok/%D0%9F%D0%B5%D1%80%D0%B2%D0%B0%D1%8F%20%D1%81%D0%BC%D0%B5%D0%BD%D0%B0.ini 200' "$tmp/server.log" \
    || fail "a: the server did not serve the scheme"
grep -qF "$(cat "$tmp/password")" "$tmp/server.log" "$tmp/program.log" && fail "a: the password reached a log"
[ $failed -eq 0 ] && say "ok: a. the strip shows the server's scheme after the server comes up"

# b. The server stops: the program and its strip go on.
stop_server
sleep 12
shot stopped
if ! kill -0 "$prog_pid" 2>/dev/null; then
    fail "b: the program ended"; exit 1
fi
same first stopped || fail "b: the strip changed after the server stopped"
[ $failed -eq 0 ] && say "ok: b. the strip and the bells go on without the server"

# c. A changed list on the server, then "Обновить" from the strip's menu (no tray here).
ansi "" "" "---" "" "" "---" "Вторая смена" >"$school/zvonok/spisok.ini"
scheme "Вторая смена"
start_server "$tcp_port" "$http_port" 3
read -r x y w h < <(xwininfo -id "$strip" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
sleep 0.5
# From the bottom, so a clock warning at the top does not shift the items.
xdotool key Up Up Up Up Up Right   # "Выход", "О программе", "Меню", "Расписание уроков", "Звонки"
sleep 0.3
import -window root "$tmp/screen-menu.png"
xdotool key Down Return
wait_for_file "$progdir/server/Вторая смена.ini" 50
sleep 1.5
shot second
import -window root "$tmp/screen-second.png"
[ -f "$progdir/server/Вторая смена.ini" ] || fail "c: \"Обновить\" did not bring the changed list"
same first second && fail "c: the strip still shows the first scheme"
[ $failed -eq 0 ] && say "ok: c. \"Обновить\" brings the changed scheme"

# d. Today's timetable page: a bordered table in Windows-1251, as a school keeps it.
printf '<h2>5 «А»</h2><table border=1 cellpadding=8><tr><th>Урок</th><th>Предмет</th></tr>%s</table>' \
    "<tr><td>1</td><td>Русский язык</td></tr><tr><td>2</td><td>Математика</td></tr>" \
    | iconv -f UTF-8 -t WINDOWS-1251 >"$school/raspisanie/$(date +%d.%m.%Y).ini"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
sleep 0.5
xdotool key Up Up Up Up Return   # "Выход", "О программе", "Меню", "Расписание уроков"
viewer=$(find_window 'Расписание уроков ' 20)
if [ -z "$viewer" ]; then
    fail "d: no viewer window"
    kill -0 "$prog_pid" 2>/dev/null || fail "d: the program ended on opening the viewer"
    tail -n 20 "$tmp/program.log" >&2
    exit 1
fi
grep -q "GET /raspisanie/$(date +%d.%m.%Y).ini 200" "$tmp/server.log" || fail "d: the server did not serve today's page"
# The page below the date bar: a blank page is one colour, the table and its text are many.
colours=0
for _ in $(seq 60); do
    sleep 0.5
    import -window "$viewer" "$tmp/viewer.png"
    colours=$(convert "$tmp/viewer.png" -crop 600x200+0+60 +repage -format %k info:)
    [ "$colours" -gt 8 ] && break
done
[ "$colours" -gt 8 ] || fail "d: the viewer shows no page (colours: $colours)"
sleep 2
kill -0 "$prog_pid" 2>/dev/null || fail "d: the program ended after showing the page"
[ $failed -eq 0 ] && say "ok: d. the viewer shows the server's timetable page"
[ -n "${KEEP_SHOTS:-}" ] && cp "$tmp"/*.png "$KEEP_SHOTS"/
exit $failed
