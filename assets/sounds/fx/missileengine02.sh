# Missile engine, light: a nimble whine climbing over a thinner hiss.
synth whine.wav 1.5 sawtooth 392-620 : lowpass 1800 tremolo 17 25 fade t 0.05 1.5 0.4 vol 0.35
synth hiss.wav 1.5 pinknoise : highpass 1500 lowpass 5000 fade t 0.05 1.5 0.4 vol 0.6
mix "$out" whine.wav hiss.wav
