# Boost: a whoosh of air that rushes up and past, with a deep push underneath.
synth air.wav 1.2 pinknoise : bandpass 700 0.8 bend 0.1,1500,0.6 fade q 0.15 1.2 0.7
synth push.wav 1.2 sine 60-120 : fade q 0.05 1.2 0.8 vol 0.5
mix "$out" air.wav push.wav
