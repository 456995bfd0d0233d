# The reminder's sound: a little marimba phrase up the C major triad to a ringing top C.
parts=()
for n in C6 E6 G6; do
    synth s$n.wav 0.14 triangle "$(note $n)" : fade l 0.002 0.14 0.13
    parts+=(s$n.wav)
done
bell top.wav 0.9 "$(note C7)" 1
sox "${parts[@]}" top.wav seq.wav
sox seq.wav "$out" reverb 20 50 40 channels 1 trim 0 1.4 fade t 0 1.4 0.3
