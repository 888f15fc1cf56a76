#!/usr/bin/env bash
# Remakes the sounds that ship with the program: the bell files sound/2/*.mp3 (synthesized with
# sox), the Russian voice announcements in sound/1/<kind>/ (espeak-ng), the signals given by hand
# and their all-clear in sound/alarm/ (sox) and a few break-music tracks in music/. Everything is encoded as small mono mp3 with lame.
# Needs: apt-get install --no-install-recommends sox espeak-ng lame
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mp3() { lame --quiet -m m -b "$2" --resample 22.05 "$1" "$3"; }

# Bells: a few plucked notes with a fade, different for each kind; no silence before the first
# note, so a bell is heard the moment it starts.
bell() {
    local out=$1; shift
    local parts=() i=0 n
    for n in "$@"; do
        sox -n -r 44100 -c 1 "$tmp/n$i.wav" synth 0.9 pluck "$n" fade 0 0.9 0.5 vol 0.8
        parts+=("$tmp/n$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$tmp/bell.wav" pad 0 0.2 norm -1
    mp3 "$tmp/bell.wav" 64 "$out"
}
mkdir -p sound/2
bell sound/2/begin.mp3 C5 E5 G5 C6
bell sound/2/peremena.mp3 G5 E5 C5
bell sound/2/end.mp3 C6 G5 E5 C5 C5

# Voices: espeak-ng's Russian voice, a little slower than its default.
voice() {
    espeak-ng -v ru -s 140 -w "$tmp/v.wav" "$2"
    sox "$tmp/v.wav" -r 44100 "$tmp/v44.wav" silence 1 0.01 0.5% pad 0 0.2 norm -1
    mkdir -p "$(dirname "$1")"
    mp3 "$tmp/v44.wav" 48 "$1"
}
voice "sound/1/begin/Начало урока.mp3" "Внимание! Начинается урок."
voice "sound/1/begin/Урок начинается.mp3" "Урок начинается. Пожалуйста, займите свои места."
voice "sound/1/peremena/Перемена.mp3" "Внимание! Перемена."
voice "sound/1/peremena/Урок окончен.mp3" "Урок окончен. Начинается перемена."
voice "sound/1/end/Уроки окончены.mp3" "Внимание! Уроки окончены. До свидания!"

# Signals ("Тревога"), each unlike the bells and the others: a rising siren for evacuation, a
# pulsed low tone for lockdown, a three-note chime for attention, and a short rising pair of tones
# for the all-clear. The program pauses between rounds itself, so none ends in silence.
signals() {
    mkdir -p sound/alarm
    sox -n -r 44100 -c 1 "$tmp/sweep.wav" synth 1.4 sine 600-1400 sine 1200-2800 remix - fade 0.02 1.4 0.05
    sox "$tmp/sweep.wav" "$tmp/siren.wav" repeat 1 norm -1
    mp3 "$tmp/siren.wav" 64 sound/alarm/evacuation.mp3
    sox -n -r 44100 -c 1 "$tmp/pulse.wav" synth 0.3 square 220 lowpass 1200 fade 0.01 0.3 0.03 pad 0 0.2
    sox "$tmp/pulse.wav" "$tmp/pulses.wav" repeat 5 norm -1
    mp3 "$tmp/pulses.wav" 64 sound/alarm/lockdown.mp3
    local parts=() i=0 n
    for n in 659 523 784; do
        sox -n -r 44100 -c 1 "$tmp/c$i.wav" synth 1.0 sine "$n" sine "$((n * 2))" remix - fade l 0.01 1.0 0.9
        parts+=("$tmp/c$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$tmp/chime.wav" norm -1
    mp3 "$tmp/chime.wav" 64 sound/alarm/attention.mp3
    sox -n -r 44100 -c 1 "$tmp/a0.wav" synth 0.3 sine 660 fade 0.01 0.3 0.05
    sox -n -r 44100 -c 1 "$tmp/a1.wav" synth 0.6 sine 990 fade 0.01 0.6 0.3
    sox "$tmp/a0.wav" "$tmp/a1.wav" "$tmp/allclear.wav" norm -3
    mp3 "$tmp/allclear.wav" 64 sound/alarm/allclear.mp3
}
signals

# Break music: short tunes of plucked chords over a soft drone.
tune() {
    local out=$1 len=$2; shift 2
    local parts=() i=0 n
    for n in "$@"; do
        sox -n -r 44100 -c 1 "$tmp/t$i.wav" synth 0.5 pluck "$n" fade 0 0.5 0.3
        parts+=("$tmp/t$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$tmp/phrase.wav"
    sox "$tmp/phrase.wav" "$tmp/loop.wav" repeat $((len / (i / 2) + 1)) trim 0 "$len" fade 0.2 "$len" 1.5 norm -3
    mp3 "$tmp/loop.wav" 48 "$out"
}
mkdir -p music
tune "music/01 Утро.mp3" 20 C4 E4 G4 C5 G4 E4 D4 F4 A4 D5 A4 F4
tune "music/02 Вальс.mp3" 20 A3 C4 E4 E4 A4 E4 G3 B3 D4 D4 G4 D4
tune "music/03 Прогулка.mp3" 20 F4 A4 C5 A4 G4 B4 D5 B4 E4 G4 C5 G4

# Announcements: the chime before each one, a soft falling two-note "ding-dong" of sine tones,
# unlike the plucked bells and the alarm signals; and a recorded announcement to try the
# loudspeakers with, in sound/announce/ where a school keeps its own.
note() { sox -n -r 44100 -c 1 "$1" synth "$3" sine "$2" sine "$(awk "BEGIN { print $2 * 2 }")" remix 1,2 fade q 0.01 "$3" "$4" vol 0.6; }
note "$tmp/c1.wav" 880 0.6 0.55
note "$tmp/c2.wav" 698.46 1.2 1.1
sox "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/chime.wav" pad 0 0.2 norm -3
mp3 "$tmp/chime.wav" 64 sound/chime.mp3
voice "sound/announce/Проверка связи.mp3" "Внимание! Проверка школьной системы оповещения."
