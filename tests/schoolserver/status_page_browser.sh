#!/usr/bin/env bash
# The page of computers in a real browser: zvonok-server keeps a board in its state folder where
# one classroom went quiet hours ago; two more report now, one of them with a hostile name. Headless
# Chromium loads /status with the school's account and runs its script; the DOM it ends with must
# hold the quiet classroom's row red, the others as reported, the hostile name as text only, the
# top line counting the rooms. A screenshot of the page is left in $ZV_SHOTS_DIR (default: the
# temporary folder, printed). Skipped (exit 77) without chromium.
# Usage: status_page_browser.sh PATH_TO_ZVONOK_SERVER
set -u
server=${1:?usage: status_page_browser.sh ZVONOK_SERVER}
name=status_page_browser
browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
    echo "$name: SKIPPED: no chromium (Debian package chromium)"
    exit 77
fi
fail() { echo "$name: FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-status-page.XXXXXX")
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [ -n "${ZV_SHOTS_DIR:-}" ] && rm -rf "$tmp"
}
trap cleanup EXIT
shots=${ZV_SHOTS_DIR:-$tmp}
mkdir -p "$tmp/school" "$tmp/state" "$shots"
printf 'pw-%s\n' "$RANDOM$RANDOM" >"$tmp/password"
chmod 600 "$tmp/password"
password=$(head -n1 "$tmp/password")

# The board as an earlier run left it: "Кабинет 7" last heard three hours ago, reporting every 10 min.
heard=$(( ($(date +%s) - 3 * 3600) * 1000 ))
yesterday=$(date -d yesterday +%Y-%m-%dT13:10:00%:z)
printf '{"classrooms":[{"heard":%s,"address":"192.168.1.7","report":"name=Кабинет 7\\nsource=server\\ncopy=fresh\\nscheme=Первая смена\\nbell.time=%s\\nbell.kind=end\\nbell.result=звучит\\nbell.onset=31\\naudio=Динамики\\ninterval=600\\n"}]}' \
    "$heard" "$yesterday" >"$tmp/state/classrooms.json"

"$server" --folder "$tmp/school" --listen 127.0.0.1 --tcp-port 0 --http-port 0 --user school \
    --password-file "$tmp/password" --state-dir "$tmp/state" 2>"$tmp/server.log" &
server_pid=$!
for _ in $(seq 50); do
    grep -q 'HTTP on port' "$tmp/server.log" && break
    sleep 0.1
done
port=$(sed -n 's/.*HTTP on port \([0-9]*\).*/\1/p' "$tmp/server.log")
[ -n "$port" ] || { cat "$tmp/server.log" >&2; fail "zvonok-server did not start"; }

# A report as a classroom sends it, over a plain connection; prints the status line.
report() {
    local body=$1 answer
    exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "no HTTP port $port"
    printf 'POST /status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic %s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %d\r\n\r\n%s' \
        "$(printf 'school:%s' "$password" | base64 -w0)" "$(printf '%s' "$body" | wc -c)" "$body" >&3
    answer=$(timeout 5 cat <&3)
    exec 3>&-
    printf '%s\n' "${answer%%$'\r'*}"
}
now=$(date +%Y-%m-%dT%H:%M:00%:z)
status=$(report "$(printf 'name=Кабинет 12\nsource=server\ncopy=fresh\nscheme=Первая смена\nday=обычный\nbell.time=%s\nbell.kind=begin\nbell.result=звучит\nbell.onset=42\nbell.expected=%s\naudio=Динамики\nclock.offset=120\ninterval=600\n' "$now" "$now")")
[[ $status == "HTTP/1.1 200"* ]] || fail "the report of Кабинет 12 was answered: $status"
status=$(report "$(printf 'name=<img src=x onerror=document.title=1>\nscheme=<b>жирный</b>\naudio=Динамики\nclock.warning=Часы компьютера не синхронизированы.\ninterval=600\n')")
[[ $status == "HTTP/1.1 200"* ]] || fail "the hostile report was answered: $status"

# A fresh profile each run; the account in the address, as an office bookmark would hold it.
url="http://school:$password@127.0.0.1:$port/status"
chrome() {
    timeout 90 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$tmp/profile-$1" --window-size=1366,768 --virtual-time-budget=5000 "${@:2}" "$url" \
        2>>"$tmp/chromium.log"
}
chrome dom --dump-dom >"$tmp/dom.html" || { tail -20 "$tmp/chromium.log" >&2; fail "chromium could not load the page"; }
chrome shot --screenshot="$shots/status_page.png" >/dev/null || fail "chromium made no screenshot"
[ -s "$shots/status_page.png" ] || fail "no screenshot in $shots"

dom=$tmp/dom.html
grep -q '<title>Компьютеры</title>' "$dom" || fail "the page is not \"Компьютеры\": $(head -c 300 "$dom")"
row() { grep -o "<tr class=\"[a-z]*\" data-name=\"$1\">.*</tr>" "$dom"; }
quiet=$(row 'Кабинет 7')
[[ $quiet == '<tr class="alarm"'* ]] || fail "the quiet classroom's row is not red: $quiet"
[[ $quiet == *'нет отчетов 180 мин.'* ]] || fail "the quiet row does not say how long it has been quiet: $quiet"
[[ $quiet == *'конец уроков'* ]] || fail "the quiet row lost its last bell: $quiet"
fresh=$(row 'Кабинет 12')
[[ $fresh == '<tr class="ok"'* ]] || fail "the reporting classroom's row is not in order: $fresh"
[[ $fresh == *'начало урока'*'<td>звучит</td>'* ]] || fail "the reporting row does not show its last bell: $fresh"
hostile=$(row '&lt;img src=x onerror=document.title=1&gt;')
[[ $hostile == '<tr class="warning"'* ]] || fail "the hostile report's row is missing or not yellow: $(grep -c '<tr' "$dom") rows"
[[ $hostile == *'&lt;b&gt;жирный&lt;/b&gt;'* ]] || fail "the hostile scheme is not shown as text: $hostile"
if grep -q '<img' "$dom" || grep -q '<b>' "$dom"; then fail "a report's markup became part of the page"; fi
grep -q '<title>Компьютеры</title>' "$dom" || fail "a report's script changed the page's title"
grep -q 'Всего: 3. <span class="alarm-count">Требуют внимания: 1.</span> <span class="warning-count">С замечаниями: 1.</span> В порядке: 1.' "$dom" ||
    fail "the top line does not count the rooms: $(grep -o '<p id="summary">.*</p>' "$dom")"
# The page's own script ran (from the server itself, under its security policy): the headings sort.
[ "$(grep -o '<th tabindex="0"' "$dom" | wc -l)" -eq 14 ] || fail "the page's script did not run: $(grep -o '<thead>.*</thead>' "$dom")"
grep -q 'GET /status.js 200' "$tmp/server.log" || fail "the browser did not fetch the script"
if grep -qF "$password" "$tmp/server.log"; then fail "the server logged the password"; fi
echo "$name: the quiet classroom is red, the others as reported, hostile fields are text; screenshot $shots/status_page.png"
