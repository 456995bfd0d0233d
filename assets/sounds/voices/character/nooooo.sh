# "Nooooo!": a pilot's long wail that sinks as it goes, about 1400 ms.
speak v.wav 85 110 "nooooooo"
sox v.wav up.wav pitch 550 bend 0.3,-400,0.9
fit up.wav 1.4
cp up.wav "$out"
