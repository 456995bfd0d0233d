# A pilot's angry splutter of gibberish, about 1500 ms.
speak v.wav 70 250 "grrbla! vraka zik bruk!"
sox v.wav up.wav pitch 500 overdrive 6
fit up.wav 1.5
cp up.wav "$out"
