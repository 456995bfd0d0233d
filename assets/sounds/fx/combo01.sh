# Combo: a quick square-wave run up the C major arpeggio to a held top C with a wobble.
i=0
for n in C5 E5 G5 C6; do
    synth n$i.wav 0.09 square "$(note $n)" : lowpass 3000 fade t 0.003 0.09 0.03 vol 0.5
    i=$((i + 1))
done
synth top.wav 0.45 square "$(note E6)" : lowpass 3500 tremolo 9 40 fade t 0.003 0.45 0.3 vol 0.5
sox n0.wav n1.wav n2.wav n3.wav top.wav "$out"
