# "Yuppie!": a pilot's squeaky whoop of joy, about 550 ms.
speak v.wav 95 260 "jupi!"
sox v.wav up.wav pitch 600 bend 0.25,300,0.2
fit up.wav 0.55
cp up.wav "$out"
