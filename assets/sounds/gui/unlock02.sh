# Unlock: a latch clicks open, then a rising G to D chime.
synth click.wav 0.03 whitenoise : bandpass 3000 2 fade l 0 0.03 0.025 vol 0.6
synth click2.wav 0.03 whitenoise : bandpass 2000 2 fade l 0 0.03 0.025 vol 0.5
after click2.wav 0.07
bell g.wav 0.35 "$(note G5)" 0.8
bell d.wav 0.5 "$(note D6)" 0.9
after g.wav 0.12
after d.wav 0.24
mix "$out" click.wav click2.wav g.wav d.wav
