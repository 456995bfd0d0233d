# New best score: a short brassy fanfare, ta-ta-ta-taaa on G, G, G and a C major chord.
brass() { synth "$1" "$2" sawtooth "$(note $3)" : lowpass 2200 fade t 0.02 "$2" 0.05 vol 0.35; }
brass a.wav 0.14 G5
brass b.wav 0.14 G5
brass c.wav 0.14 G5
brass c1.wav 0.9 C6
brass e1.wav 0.9 E5
brass g1.wav 0.9 G5
mix chord.wav c1.wav e1.wav g1.wav
blank gap.wav 0.04
sox a.wav gap.wav b.wav gap.wav c.wav gap.wav chord.wav seq.wav
sox seq.wav "$out" reverb 30 50 50 channels 1 tremolo 5 15
