# The mothership wonders: a deep "hmm... wabba-ba?" that rises at the end.
speak v.wav 30 150 "hmmm. vaba baa?"
sox v.wav down.wav pitch -750 bend 0.9,500,0.4
sox down.wav "$out" reverb 30 50 40 channels 1
