# Missile engine, heavy: a low rocket roar with a rough sawtooth growl under it.
synth roar.wav 1.5 brownnoise : lowpass 700 tremolo 23 30 fade t 0.05 1.5 0.4
synth growl.wav 1.5 sawtooth 82 : lowpass 400 tremolo 11 50 fade t 0.05 1.5 0.4 vol 0.3
mix "$out" roar.wav growl.wav
