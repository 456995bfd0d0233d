# Play: a bright run up the C pentatonic scale on a marimba-like triangle.
parts=()
for n in C5 D5 E5 G5 A5 C6; do
    synth s$n.wav 0.1 triangle "$(note $n)" : fade l 0.002 0.1 0.09
    parts+=(s$n.wav)
done
synth end.wav 0.3 triangle "$(note E6)" : fade l 0.002 0.3 0.29
sox "${parts[@]}" end.wav "$out"
