# Military alarm: a two-tone klaxon, G4 and C5, that the mothership sounds at the escape.
parts=()
for i in 1 2 3 4; do
    synth lo$i.wav 0.25 square "$(note G4)" : lowpass 2500 overdrive 5 fade t 0.01 0.25 0.02 vol 0.4
    synth hi$i.wav 0.25 square "$(note C5)" : lowpass 2500 overdrive 5 fade t 0.01 0.25 0.02 vol 0.4
    parts+=(lo$i.wav hi$i.wav)
done
sox "${parts[@]}" klax.wav
sox klax.wav "$out" reverb 20 50 30 channels 1 fade t 0 2 0.2
