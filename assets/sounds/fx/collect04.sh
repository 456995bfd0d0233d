# Coin: a bright two-note ping, G6 up to C7, round sines with a quick bell decay. The game plays
# it up to twice as high in a run of coins, so it stays short and clean.
bell a.wav 0.18 "$(note G6)" 0.8
bell b.wav 0.32 "$(note C7)" 1
after b.wav 0.055
mix "$out" a.wav b.wav
