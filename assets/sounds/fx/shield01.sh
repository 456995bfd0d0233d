# Shield: a warm electric hum on C and G that pulses gently while the shield is up.
# loop: 2 crossfade: 0.5
synth c.wav 2.6 sawtooth "$(note C3)" : lowpass 800 vol 0.4
synth g.wav 2.6 sawtooth "$(note G3)" : lowpass 900 vol 0.25
synth top.wav 2.6 sine "$(note C5)" : tremolo 1.5 60 vol 0.12
mix hum.wav c.wav g.wav top.wav
sox hum.wav "$out" tremolo 3 30 chorus 0.7 0.9 55 0.4 0.25 2 -t
