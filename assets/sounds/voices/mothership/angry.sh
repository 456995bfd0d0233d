# The mothership rages: a low roared "grraa bok dum!", rough and heavy.
speak v.wav 20 200 "grraaa! bok dumm!"
sox v.wav down.wav pitch -800 overdrive 8
sox down.wav "$out" reverb 30 50 40 channels 1
