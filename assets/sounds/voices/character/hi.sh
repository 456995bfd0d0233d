# "Hi!": a pilot's bright little greeting, about 550 ms.
speak v.wav 95 220 "hajja!"
sox v.wav up.wav pitch 600 bend 0.2,200,0.15
fit up.wav 0.55
cp up.wav "$out"
