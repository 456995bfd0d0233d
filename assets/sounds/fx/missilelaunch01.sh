# Missile launch: a thump and a hiss that tears upward. Played faster for stronger towers.
synth thump.wav 0.25 sine 110-45 : fade l 0.002 0.25 0.22
synth hiss.wav 0.8 pinknoise : sinc 600-4000 fade t 0.01 0.8 0.6 vol 0.8
sox hiss.wav hiss2.wav bandpass 1800 1.5 bend 0,1200,0.6
mix "$out" thump.wav hiss2.wav
