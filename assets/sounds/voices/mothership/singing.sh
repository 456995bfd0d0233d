# The mothership sings to itself: a smug, low "la-di-da" on C, E, G and back, over and over.
# loop: 3.6 crossfade: 0.3
parts=()
i=0
for step in "40 la" "55 di" "65 daa" "55 lo" "40 lu" "50 doo"; do
    set -- $step
    speak s$i.wav "$1" 140 "$2"
    fit s$i.wav 0.6
    parts+=(s$i.wav)
    i=$((i + 1))
done
sox "${parts[@]}" s0.wav phrase.wav
sox phrase.wav "$out" pitch -700 reverb 30 50 40 channels 1
