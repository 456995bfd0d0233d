# Crystal power: a magic glissando up the C major scale that blooms into a ringing chord.
parts=()
for n in C5 D5 E5 F5 G5 A5 B5 C6; do
    synth s$n.wav 0.06 triangle "$(note $n)" : fade t 0.002 0.06 0.02 vol 0.5
    parts+=(s$n.wav)
done
sox "${parts[@]}" run.wav
bell c.wav 1.0 "$(note C6)" 0.6
bell e.wav 1.0 "$(note E6)" 0.5
bell g.wav 1.0 "$(note G6)" 0.5
mix chord.wav c.wav e.wav g.wav
after chord.wav 0.46
mix mixed.wav run.wav chord.wav
sox mixed.wav "$out" reverb 40 50 70 channels 1
