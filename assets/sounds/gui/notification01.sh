# Notification: a friendly ding-dong, E6 then C6, on a bell.
bell a.wav 0.45 "$(note E6)" 0.9
bell b.wav 0.7 "$(note C6)" 1
after b.wav 0.22
mix "$out" a.wav b.wav
