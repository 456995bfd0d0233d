# Flower: a soft plucked rising triad, C5 E5 G5, like a petal being picked.
synth a.wav 0.35 pluck "$(note C5)" : fade t 0 0.35 0.3
synth b.wav 0.35 pluck "$(note E5)" : fade t 0 0.35 0.3
synth c.wav 0.45 pluck "$(note G5)" : fade t 0 0.45 0.4
after b.wav 0.06
after c.wav 0.12
mix "$out" a.wav b.wav c.wav
