#!/usr/bin/env bash
# Black-box test of what a school hears, on a real desktop (openbox, tint2 with its tray, a
# compositor under Xvfb) with a faked clock, a PulseAudio null sink and the sink's monitor recorded.
# The bells and the music are tones of their own pitch, so the recording tells them apart:
#   a. the break music fades in over about a second, 10 s after the break bell;
#   b. it fades out over the 2 s before the next bell, which sounds over silence;
#   c. tray "Звонки" > "Подать звонок" > "Перемена" sounds within a second and is journalled;
#   d. tray "Звонки" > "Остановить звук" silences the music at once (and a break bell due 2 s after
#      the program's start rings).
# Prints the envelopes it measured. Usage: run under tests/common/nullsink.sh:
#   nullsink.sh sound_desktop.sh PATH_TO_ZVONOK PATH_TO_ZV_SOUNDTOOL
set -u

prog=${1:?usage: sound_desktop.sh PATH_TO_ZVONOK PATH_TO_ZV_SOUNDTOOL}
soundtool=${2:?usage: sound_desktop.sh PATH_TO_ZVONOK PATH_TO_ZV_SOUNDTOOL}

# shellcheck source=tests/common/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/xsession.sh"

need_tools "xvfb openbox tint2 xcompmgr x11-utils wmctrl xdotool faketime pulseaudio-utils" \
    Xvfb openbox tint2 xcompmgr xprop wmctrl xdotool xwininfo faketime parec pgrep iconv
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -S "$XDG_RUNTIME_DIR/pulse/native" ]; then
    problem "no PulseAudio server: run this test under tests/common/nullsink.sh"
    exit 1
fi
# The private session below moves the runtime folder; the sound server stays where it is.
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

open_session sound
start_desktop || exit 1
export FAKETIME_DONT_FAKE_MONOTONIC=1
progdir=
journal=

# Pitches, Hz: the music and the three bells.
music_hz=440
begin_hz=990
break_hz=1320
end_hz=1760
amplitude=16000

# A fresh program folder $tmp/$1: voices of random choice, music on, both volumes full, the strip
# shown. Lesson 1 ends at 8:45 with a one-minute break; lesson 2 begins at 8:46.
new_program_folder() {
    progdir=$tmp/$1
    journal=$progdir/journal/2026-12.txt
    mkdir -p "$progdir/local" "$progdir/music" "$progdir/sound/1/begin" "$progdir/sound/1/peremena" "$progdir/sound/1/end"
    cp "$prog" "$progdir/zvonok"
    "$soundtool" tone "$progdir/sound/1/begin/begin.wav" 1.5 $begin_hz $amplitude &&
        "$soundtool" tone "$progdir/sound/1/peremena/break.wav" 1.5 $break_hz $amplitude &&
        "$soundtool" tone "$progdir/sound/1/end/end.wav" 1.5 $end_hz $amplitude &&
        "$soundtool" tone "$progdir/music/tune.wav" 90 $music_hz $amplitude || return 1
    write_break_school "$progdir"
}

now() { date +%s.%N; }
# Seconds from $1 to $2 (two `now` readings), to the millisecond.
since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

recording=
recorder=
rec_start=
# Records the sink's monitor into $tmp/$1.raw; rec_start is the wall clock of its first sample.
# The first sample comes a while after parec starts; from then on the samples keep pace with the
# clock, so the first bytes tell the start.
start_recording() {
    recording=$tmp/$1.raw
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 >"$recording" &
    recorder=$!
    pids+=("$recorder")
    local deadline=$((SECONDS + 5)) bytes=0
    while [ "$bytes" -eq 0 ] && [ $SECONDS -lt $deadline ]; do
        sleep 0.01
        bytes=$(stat -c %s "$recording")
    done
    if [ "$bytes" -eq 0 ]; then
        problem "$1: the recorder wrote nothing within 5 s"
        return 1
    fi
    rec_start=$(awk -v t="$(now)" -v b="$bytes" 'BEGIN { printf "%.3f", t - b / 88200 }')
}
# Stops the recording and writes its levels (time, music, begin, break, end) to $tmp/$1.levels.
stop_recording() {
    kill -TERM "$recorder" 2>/dev/null
    end_within 10 "$recorder" "the recorder (parec)"
    "$soundtool" levels "$recording" $amplitude $music_hz $begin_hz $break_hz $end_hz >"$tmp/$1.levels"
}

prog_pid=
faketime_pid=
launched=
# Starts the program at the faked time $1 and waits for its tray icon. `launched` is the wall
# clock of the faked time.
start_program() {
    launched=$(now)
    faketime "$1" "$progdir/zvonok" >"$tmp/$2.log" 2>&1 &
    faketime_pid=$!
    pids+=("$faketime_pid")
    if ! wait_for 5 program_child; then
        problem "the program did not start under faketime"
        return 1
    fi
    pids+=("$prog_pid")
    if ! wait_for 15 has_tray_icon; then
        problem "the program's tray icon did not appear within 15 s"
        tail -n 20 "$tmp/$2.log" >&2
        describe_windows >&2
        return 1
    fi
    say "$2: the program's tray icon after $(since "$launched" "$(now)") s"
}
# faketime runs the program as its child, and `date` (through a shell) just before: only a child
# named zvonok is the program.
program_child() {
    prog_pid=$(pgrep -P "$faketime_pid" -x zvonok | head -n1)
    [ -n "$prog_pid" ]
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }
stop_program() {
    kill -TERM "$prog_pid" 2>/dev/null
    if ! end_within 15 "$faketime_pid" "the program (pid $prog_pid), told to end by SIGTERM,"; then
        kill -KILL "$prog_pid" 2>/dev/null
        return 1
    fi
    # Its lock carries a faked time that could look like a running instance to the next start.
    rm -f "$XDG_RUNTIME_DIR/Kvarella_Zvonok.lock"
}

clicked=
# Goes through the open tray menu with the keys given and chooses the item there; `clicked` is the
# moment of the choice in seconds of the recording.
choose_in_tray_menu() {
    xdotool key "$@"
    clicked=$(recording_time)
    xdotool key Return
}

# awk over a levels file: columns t, music, begin, break, end.
levels() { awk "$2" "$tmp/$1.levels"; }
# The first time at or after $2 where column $3 is over $4; empty if none.
first_over() { levels "$1" "\$1 >= $2 && \$$3 > $4 { print \$1; exit }"; }
# The highest and the lowest level of column $4 in the windows from $2 to $3 seconds.
highest() { levels "$1" "BEGIN { m = 0 } \$1 >= $2 && \$1 < $3 && \$$4 > m { m = \$$4 } END { print m }"; }
lowest() { levels "$1" "BEGIN { m = 1e9 } \$1 >= $2 && \$1 < $3 && \$$4 < m { m = \$$4 } END { print m }"; }
# Is $1 within $2..$3?
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x != "" && x >= lo && x <= hi) }'; }
# The music's level every 100 ms from $2 to $3 seconds, relative to $4, as "offset level" lines.
envelope() {
    levels "$1" "\$1 >= $2 - 0.001 && \$1 < $3 && int((\$1 - $2) * 20 + 0.5) % 2 == 0 {
        printf \"%+5.1f s %6.1f %%\\n\", \$1 - $4, \$2 }"
}

# Sleeps until $1 seconds after the program's start.
sleep_until() { sleep "$(awk -v l="$(since "$launched" "$(now)")" -v t="$1" 'BEGIN { d = t - l; print (d > 0 ? d : 0) }')"; }
# Now, in seconds of the recording.
recording_time() { since "$rec_start" "$(now)"; }

# a-c: from 8:44:56 through the break to the lesson at 8:46, then a bell by hand.
fade_break=
fade_music=
fade_bell=
hand_click=
run_fade_and_hand_bell() {
    new_program_folder fade || { problem "could not write the program folder"; return 1; }
    start_recording fade || return 1
    start_program '2026-12-14 08:44:56' fade || return 1
    # The break bell is due 4 s after the start, lesson 2's 64 s; a bell sounds 1.5 s.
    sleep_until 67
    open_tray_menu c || return 1
    # From the bottom: "Выход", "О программе", "Звонки" > "Настройки", "Обновить", "Подать звонок" >
    # "Начало урока", "Перемена".
    choose_in_tray_menu Up Up Up Right Down Down Right Down
    hand_click=$clicked
    sleep 2.5
    stop_program || return 1
    stop_recording fade
    fade_break=$(first_over fade 0 4 30)
    [ -n "$fade_break" ] && fade_music=$(first_over fade "$fade_break" 2 3)
    [ -n "$fade_music" ] && fade_bell=$(first_over fade "$fade_music" 3 30)
    say "break bell at ${fade_break:-?} s of the recording, music from ${fade_music:-?} s, lesson bell at ${fade_bell:-?} s"
    [ -n "$fade_bell" ] || { problem "the recording lacks the break bell, the music or the lesson bell"; return 1; }
}

case_fade_in() {
    [ -n "$fade_music" ] || return 1
    local ok=0 delay rise burst
    delay=$(since "$fade_break" "$fade_music")
    if ! within "$delay" 9.5 11.5; then
        problem "a: the music began $delay s after the break bell, not 10 s"
        ok=1
    fi
    rise=$(first_over fade "$fade_music" 2 90)
    rise=$(since "$fade_music" "${rise:-1e9}")
    if ! within "$rise" 0.5 1.6; then
        problem "a: the music took $rise s from first sound to 90 %, not about 1 s"
        ok=1
    fi
    burst=$(highest fade "$fade_music" "$(awk -v m="$fade_music" 'BEGIN { print m + 0.25 }')" 2)
    if ! within "$burst" 0 60; then
        problem "a: the music's first quarter second reached $burst %: a hard start before the fade"
        ok=1
    fi
    say "a: fade-in, music level against its first sound:"
    envelope fade "$(awk -v m="$fade_music" 'BEGIN { print m - 0.2 }')" "$(awk -v m="$fade_music" 'BEGIN { print m + 1.6 }')" "$fade_music"
    return $ok
}

case_fade_out() {
    [ -n "$fade_bell" ] || return 1
    local ok=0 gap before middle over
    gap=$(since "$fade_break" "$fade_bell")
    if ! within "$gap" 59.5 60.5; then
        problem "b: the lesson bell sounded $gap s after the break bell, not 60 s"
        ok=1
    fi
    at() { awk -v b="$fade_bell" -v d="$1" 'BEGIN { print b + d }'; }
    before=$(lowest fade "$(at -3)" "$(at -2.2)" 2)
    middle=$(highest fade "$(at -1.05)" "$(at -0.95)" 2)
    over=$(highest fade "$(at -0.05)" "$(at 1.5)" 2)
    within "$before" 85 1000 || { problem "b: 3-2.2 s before the bell the music was down to $before %, not full"; ok=1; }
    within "$middle" 25 75 || { problem "b: 1 s before the bell the music was at $middle %, not half-way down"; ok=1; }
    within "$over" 0 3 || { problem "b: the bell sounded over music at $over %"; ok=1; }
    say "b: fade-out, music level against the lesson bell's first sound:"
    envelope fade "$(at -2.6)" "$(at 0.3)" "$fade_bell"
    return $ok
}

case_hand_bell() {
    [ -n "$hand_click" ] || return 1
    local heard delay
    heard=$(first_over fade "$(awk -v b="$fade_bell" 'BEGIN { print b + 1.7 }')" 4 30)
    delay=$(since "$hand_click" "${heard:-1e9}")
    if ! within "$delay" -0.2 1.0; then
        problem "c: \"Перемена\" by hand sounded ${delay} s after the click, not within a second"
        return 1
    fi
    local line
    line=$(grep $'^2026-12-14 08:46:0[0-9]\t[^\t]*\tperemena\t.*подан вручную' "$journal")
    if [ -z "$line" ]; then
        problem "c: the journal has no hand bell:"
        cat "$journal" >&2
        return 1
    fi
    say "c: the hand bell sounded $delay s after the click; journalled: ${line//$'\t'/ | }"

}

# d: the music of the break at 8:45 is stopped by hand 4 s after it began.
case_stop_sound() {
    new_program_folder stop || { problem "could not write the program folder"; return 1; }
    start_recording stop || return 1
    start_program '2026-12-14 08:44:58' stop || return 1
    local click quiet loud silent_at bell
    # The break bell is due 2 s after the start, its music 10 s later.
    sleep_until 15.5
    open_tray_menu d || return 1
    # "Звонки" > "Настройки", "Обновить", "Подать звонок", "Остановить звук".
    choose_in_tray_menu Up Up Up Right Down Down Down
    click=$clicked
    sleep 3
    stop_program || return 1
    stop_recording stop
    # A start this close to a bell must not swallow it.
    bell=$(first_over stop 0 4 30)
    [ -n "$bell" ] || { problem "d: the break bell due 2 s after the program's start did not sound"; return 1; }
    loud=$(lowest stop "$(awk -v c="$click" 'BEGIN { print c - 1.5 }')" "$(awk -v c="$click" 'BEGIN { print c - 0.8 }')" 2)
    if ! within "$loud" 85 1000; then
        problem "d: before \"Остановить звук\" the music was not playing at full level ($loud %)"
        return 1
    fi
    silent_at=$(levels stop "\$1 >= $click && \$2 < 2 { print \$1; exit }")
    quiet=$(highest stop "$(awk -v c="$click" 'BEGIN { print c + 0.5 }')" "$(awk -v c="$click" 'BEGIN { print c + 2.5 }')" 2)
    if ! within "$quiet" 0 2; then
        problem "d: after \"Остановить звук\" the music still played at $quiet %"
        return 1
    fi
    say "d: silent $(since "$click" "$silent_at") s after the click"
}

if run_fade_and_hand_bell; then
    run_case case_fade_in "a. the break music fades in over about a second"
    run_case case_fade_out "b. the music fades out over the 2 s before the next bell"
    run_case case_hand_bell "c. \"Подать звонок\" > \"Перемена\" sounds within a second and is journalled"
else
    failed=$((failed + 1))
    say "not ok: a-c. a break and a bell by hand recorded"
fi
run_case case_stop_sound "d. \"Остановить звук\" silences the music at once"

say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
