# Crystal: a glassy C major shimmer that rings a little, played an octave up by the game.
bell c.wav 0.9 "$(note C5)" 0.7
bell e.wav 0.8 "$(note E5)" 0.6
bell g.wav 0.7 "$(note G5)" 0.6
after e.wav 0.04
after g.wav 0.08
synth trem.wav 0.9 sine "$(note C6)" : tremolo 14 80 fade t 0.01 0.9 0.6 vol 0.25
mix "$out" c.wav e.wav g.wav trem.wav
