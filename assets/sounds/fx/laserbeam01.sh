# Laser beam: 2750 ms of buzzing, shimmering zap on G, swelling in and out; the tower cuts it off.
synth saw.wav 2.75 sawtooth "$(note G3)" : lowpass 2500 vol 0.4
synth sq.wav 2.75 square "$(note G4)" : lowpass 3000 tremolo 31 60 vol 0.2
synth sweep.wav 2.75 sine 1500-2400 : tremolo 9 70 vol 0.15
mix beam.wav saw.wav sq.wav sweep.wav
sox beam.wav "$out" phaser 0.8 0.74 3 0.4 0.5 -t fade h 0.08 2.75 0.25
