# Missile explosion: a short round bang, more pop than blast: a dull thud and a puff of noise.
synth thud.wav 0.5 sine 90-40 : fade l 0.002 0.5 0.45
synth puff.wav 1.0 brownnoise : lowpass 1200 fade l 0.002 1.0 0.95
synth crack.wav 0.08 whitenoise : highpass 2000 fade l 0 0.08 0.07 vol 0.4
mix mixed.wav thud.wav puff.wav crack.wav
sox mixed.wav "$out" reverb 30 50 40 channels 1
