# Life collected: a happy square-and-sine fanfare, C5 G5 C6, the last note held and sparkling.
synth a.wav 0.1 square "$(note C5)" : lowpass 3000 fade t 0.003 0.1 0.03 vol 0.4
synth b.wav 0.1 square "$(note G5)" : lowpass 3000 fade t 0.003 0.1 0.03 vol 0.4
synth c.wav 0.6 square "$(note C6)" : lowpass 3500 tremolo 12 30 fade t 0.003 0.6 0.4 vol 0.4
synth s.wav 0.8 sine "$(note C7)" : tremolo 20 80 fade t 0.2 0.8 0.5 vol 0.15
sox a.wav b.wav c.wav seq.wav
mix "$out" seq.wav s.wav
