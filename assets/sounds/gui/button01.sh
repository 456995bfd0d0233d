# Button: a round wooden "tock", a sine that drops an octave in a blink, with a soft click.
synth tock.wav 0.12 sine "$(note C6)"-"$(note C5)" : fade l 0.001 0.12 0.11
synth click.wav 0.01 whitenoise : lowpass 4000 vol 0.15
mix "$out" tock.wav click.wav
