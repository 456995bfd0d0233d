# Reward bell: a shop bell rung twice, on C6 with a G6 answer, ringing out long.
bell a.wav 1.4 "$(note C6)" 1
bell b.wav 1.4 "$(note G6)" 0.7
bell c.wav 1.2 "$(note C6)" 0.8
after b.wav 0.12
after c.wav 0.3
mix mixed.wav a.wav b.wav c.wav
sox mixed.wav "$out" reverb 30 50 60 channels 1 trim 0 1.8 fade t 0 1.8 0.3
