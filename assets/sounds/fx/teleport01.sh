# Teleport: a sine that swoops up two octaves through a flanger, with sparkles trailing.
synth swoop.wav 0.7 sine "$(note C4)"-"$(note C6)" : flanger 0 4 0 80 1 sine 50 fade q 0.02 0.7 0.2
bell s1.wav 0.3 "$(note G6)" 0.3
bell s2.wav 0.3 "$(note C7)" 0.3
after s1.wav 0.45
after s2.wav 0.6
mix "$out" swoop.wav s1.wav s2.wav
