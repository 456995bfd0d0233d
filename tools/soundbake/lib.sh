# Shared by the sound bake and by the recipes it runs.

# Highest sample peak of a baked file, in dBFS; the codecs overshoot it a little.
PEAK_CEILING=-3.0
# The same for an ambient bed pressed flat, which has no lone transient to leave room for.
PRESSED_CEILING=-2.0

fail() {
    echo "soundbake: $*" >&2
    exit 1
}

# Every sox run is repeatable, so the same sources bake the same bytes.
sox() { command sox -R -V1 "$@"; }

find_soundfont() {
    local font
    for font in /usr/share/sounds/sf3/MuseScore_General_Lite.sf3 /usr/share/sounds/sf2/MuseScore_General_Lite.sf2 \
        /usr/share/sounds/sf3/MuseScore_General.sf3 /usr/share/sounds/sf2/MuseScore_General.sf2; do
        [[ -f $font ]] && echo "$font" && return
    done
    font=$(dpkg -L musescore-general-soundfont-small 2>/dev/null | grep -E '\.sf[23]$' | head -1)
    [[ -n $font ]] || fail "no MuseScore General soundfont (package musescore-general-soundfont-small)"
    echo "$font"
}

# Loudness of each group at the default volumes, in dBFS after the game's volume curve: the RMS
# of the whole file for music, ambience and held sounds, the loudest 50 ms for the others. The
# beds played at gain 0.1 are as loud as a file can be made and still land near -64 dB, so the
# tune sits no higher than about 20 dB over them and carries the run at that level: what sounds
# for a second or more (a power-up's hum, an engine, the laser) sits just under it, so it never
# buries the tune, and the short effects and the voices strike a few decibels over it. The coin
# rings at every catch, and a trail of coins restarts it so fast that its onsets run together into
# a layer of their own: it strikes lower, so that layer stays under the tune.
group_level() {
    case $1 in
    music) echo -46 ;;
    ambience) echo -64 ;;
    held) echo -46 ;;
    effect) echo -34 ;;
    pickup) echo -38 ;;
    interface) echo -36 ;;
    voice) echo -34 ;;
    *) fail "unknown group $1" ;;
    esac
}

# loudest_db FILE: the RMS of the file's loudest 50 ms, over all its channels, in dBFS. Sox's own
# windowed figure reads a short sound far too low.
loudest_db() {
    sox "$1" -t dat - | awk -v w="$(awk -v r="$(soxi -r "$1")" 'BEGIN { printf "%d", r * 0.05 }')" '
        /^;/ { next }
        { sub(/\r$/, ""); p = 0; for (i = 2; i <= NF; i++) p += $i * $i; p /= NF - 1
          sum += p - ring[n % w]; ring[n % w] = p; n++
          if (n >= w && sum > best) best = sum }
        END {
            if (n < w) { best = sum; w = n }
            if (best > 0) printf "%.2f\n", 10 * log(best / w) / log(10); else print "-inf"
        }'
}

# Building blocks for the recipes. Each writes a mono float file at the bake's rate.

# note NAME: the frequency of a note such as C5, F#4 or Bb3 (A4 = 440 Hz).
note() {
    awk -v n="$1" 'BEGIN {
        split("C C# D D# E F F# G G# A A# B", names, " ")
        letter = substr(n, 1, 1); rest = substr(n, 2); acc = ""
        if (rest ~ /^[#b]/) { acc = substr(rest, 1, 1); rest = substr(rest, 2) }
        for (i = 1; i <= 12; i++) if (names[i] == letter) semis = i - 1
        if (acc == "#") semis++
        if (acc == "b") semis--
        midi = (rest + 1) * 12 + semis
        printf "%.3f", 440 * 2 ^ ((midi - 69) / 12)
    }'
}

# blank FILE SECONDS: silence, to pad or to mix onto.
blank() { sox -n -r "$rate" -c 1 -e floating-point -b 32 "$1" trim 0 "$2"; }

# synth FILE SECONDS SOX-SYNTH-ARGS... [: EFFECTS...]
synth() {
    local file=$1 seconds=$2
    shift 2
    local args=() effects=()
    while (($#)) && [[ $1 != : ]]; do args+=("$1") && shift; done
    (($#)) && shift
    effects=("$@")
    sox -n -r "$rate" -c 1 -e floating-point -b 32 "$file" synth "$seconds" "${args[@]}" "${effects[@]}"
}

# mix OUT IN...: sums the inputs at full level.
mix() {
    local target=$1
    shift
    if (($# == 1)); then
        cp "$1" "$target"
        return
    fi
    local args=() f
    for f in "$@"; do args+=(-v 1 "$f"); done
    sox -m "${args[@]}" -e floating-point -b 32 "$target"
}

# after FILE SECONDS: delays FILE in place by the given time.
after() { sox "$1" "$1.tmp.wav" pad "$2" 0 && mv "$1.tmp.wav" "$1"; }

# bell FILE SECONDS FREQ [LEVEL]: a struck bell, a tone with its inharmonic partials dying fast.
bell() {
    local file=$1 seconds=$2 freq=$3 level=${4:-1} p
    synth "$file.a.wav" "$seconds" sine "$freq" : fade l 0.003 "$seconds" "$seconds" vol "$level"
    p=$(awk -v f="$freq" 'BEGIN { printf "%.2f", f * 2.76 }')
    synth "$file.b.wav" "$seconds" sine "$p" : fade l 0.002 "$seconds" "$(awk -v s="$seconds" 'BEGIN { print s * 0.9 }')" vol "$(awk -v l="$level" 'BEGIN { print l * 0.3 }')"
    p=$(awk -v f="$freq" 'BEGIN { printf "%.2f", f * 5.4 }')
    synth "$file.c.wav" 0.15 sine "$p" : fade l 0.001 0.15 0.149 vol "$(awk -v l="$level" 'BEGIN { print l * 0.12 }')"
    mix "$file" "$file.a.wav" "$file.b.wav" "$file.c.wav"
}

# speak FILE PITCH SPEED WORDS...: a line of gibberish from espeak-ng, read the Esperanto way so
# that made-up words sound as they are spelt.
speak() {
    local file=$1 pitch=$2 speed=$3
    shift 3
    espeak-ng -v eo -p "$pitch" -s "$speed" -w "$file.speech.wav" "$*"
    sox "$file.speech.wav" -r "$rate" -c 1 -e floating-point -b 32 "$file" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
}

# fit FILE SECONDS: stretches or squeezes FILE in place to the given length, keeping its pitch.
fit() {
    local ratio
    ratio=$(awk -v have="$(soxi -D "$1")" -v want="$2" 'BEGIN { printf "%.4f", have / want }')
    sox "$1" "$1.fit.wav" tempo -s "$ratio" trim 0 "$2" fade t 0 "$2" 0.02
    mv "$1.fit.wav" "$1"
}
