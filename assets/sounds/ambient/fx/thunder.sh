# A thunder clap for the lightning: a sharp crack breaking into a long rolling rumble.
synth crack.wav 0.3 whitenoise : highpass 1200 fade l 0 0.3 0.28 vol 0.5
synth rumble.wav 3.5 brownnoise : lowpass 500 tremolo 4 60 fade l 0.05 3.5 3.3
synth low.wav 3.5 brownnoise : lowpass 150 fade l 0.1 3.5 3.2 vol 0.8
mix mixed.wav crack.wav rumble.wav low.wav
sox mixed.wav "$out" reverb 60 50 100 channels 1 trim 0 4
