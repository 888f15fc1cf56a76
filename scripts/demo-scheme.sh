#!/usr/bin/env bash
# Writes the scheme "Демо" into a program folder's local/ and puts it first in the scheme list:
# ten 2-minute lessons with 1-minute breaks from the next minute on, every weekday, so a bell
# rings within two minutes of starting at any time of day.
# Usage: demo-scheme.sh PROGRAM_FOLDER
set -euo pipefail
dir=$1/local
mkdir -p "$dir"
now=$(( 10#$(date +%H) * 60 + 10#$(date +%M) ))
start=$(( now + 1 ))
count=10
# The day ends at 23:59; late in the evening fewer lessons fit, and after them the demo waits
# for the next day.
while [ "$count" -gt 1 ] && [ $(( start + 3 * (count - 1) + 2 )) -gt 1439 ]; do
    count=$(( count - 1 ))
done
[ $(( start + 2 )) -gt 1439 ] && start=0
hm() { printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 )); }
{
    for row in $(seq 0 9); do
        line=
        for _ in 1 2 3 4 5 6 7; do
            if [ "$row" -lt "$count" ]; then
                s=$(( start + 3 * row ))
                brk=1
                [ "$row" -eq $(( count - 1 )) ] && brk=' '
                line+="$(hm $s):$(hm $(( s + 2 ))):2:$brk:"
            else
                line+=' : : : : : :'
            fi
        done
        printf '%s\r\n' "$line"
    done
} | iconv -f UTF-8 -t WINDOWS-1251 >"$dir/Демо.ini"
# The list: its texts, then "Демо" first and the other schemes after it.
list=$dir/spisok.ini
others=
[ -f "$list" ] && others=$(iconv -f WINDOWS-1251 -t UTF-8 "$list" | tr -d '\r' | tail -n +7 | grep -vx 'Демо' || true)
{
    printf '\r\n\r\n---\r\n\r\n\r\n---\r\n'
    printf 'Демо\r\n'
    [ -n "$others" ] && printf '%s\n' "$others" | sed 's/$/\r/'
} | iconv -f UTF-8 -t WINDOWS-1251 >"$list.new"
mv "$list.new" "$list"
echo "Demo scheme: $count lessons from $(hm $start), a bell every 1-2 minutes."
