# Level reached: a soft puff of air, like a cloud bursting, that sinks as it fades.
synth puff.wav 0.55 pinknoise : bandpass 900 1 bend 0,-700,0.5 fade p 0.01 0.55 0.5
synth pop.wav 0.08 sine "$(note G4)"-"$(note C4)" : fade l 0.001 0.08 0.07 vol 0.5
mix "$out" puff.wav pop.wav
