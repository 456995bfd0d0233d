# The mothership gloats: a big booming "bwahaha-hoho".
speak v.wav 25 190 "bvahahaha hohoho"
sox v.wav down.wav pitch -800
sox down.wav "$out" reverb 35 50 50 channels 1
