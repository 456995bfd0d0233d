# Score stamp: a punchy thump with a slap of noise, as the score block lands.
synth thump.wav 0.25 sine 160-60 : fade l 0.001 0.25 0.23
synth slap.wav 0.05 pinknoise : lowpass 2500 fade l 0 0.05 0.045 vol 0.6
mix "$out" thump.wav slap.wav
