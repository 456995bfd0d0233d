# The hero's ship blowing up: a big boom with a sinking rumble and crackling debris.
synth boom.wav 0.9 sine 80-30 : fade l 0.002 0.9 0.85
synth body.wav 1.8 brownnoise : lowpass 900 fade l 0.002 1.8 1.7
synth debris.wav 1.4 whitenoise : highpass 1500 tremolo 37 90 fade l 0.05 1.4 1.3 vol 0.25
mix mixed.wav boom.wav body.wav debris.wav
sox mixed.wav "$out" reverb 40 50 60 channels 1 trim 0 2.2
