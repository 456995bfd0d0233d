# Magnet: a low wobbling drone on C, as if the ship hummed with pull.
# loop: 2 crossfade: 0.5
synth low.wav 2.6 sine "$(note C3)" : tremolo 6 80 vol 0.7
synth buzz.wav 2.6 square "$(note C2)" : lowpass 600 tremolo 6 50 vol 0.25
synth wow.wav 2.6 sine "$(note G4)" : tremolo 3 90 vol 0.15
mix "$out" low.wav buzz.wav wow.wav
