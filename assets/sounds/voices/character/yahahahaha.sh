# "Yahahaha": a pilot's quick delighted cackle, about 750 ms.
speak v.wav 90 330 "jahahahaha"
sox v.wav up.wav pitch 650
fit up.wav 0.75
cp up.wav "$out"
