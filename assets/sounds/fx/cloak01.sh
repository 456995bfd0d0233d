# Cloak: an airy, breathy shimmer with a ghostly high E wavering in and out of hearing.
# loop: 2 crossfade: 0.6
synth air.wav 2.7 pinknoise : bandpass 2500 1.2 vol 0.6
synth ghost.wav 2.7 sine "$(note E6)" : tremolo 5 70 vol 0.2
mix both.wav air.wav ghost.wav
sox both.wav "$out" phaser 0.6 0.66 3 0.6 0.3 -s
