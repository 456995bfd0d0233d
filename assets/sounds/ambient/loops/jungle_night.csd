<CsoundSynthesizer>
; A jungle by night: insects in layers, tree frogs chattering, the odd low croak.
; loop: 16 crossfade: 2
; press: 16
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 104
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 0.8 180 1200 0.2 0.4
i "Cricket" 0 18.5 0.03 5200 0.3 45 2.1
i "Cricket" 0 18.5 0.03 3600 0.7 25 0.7
i "Flock" 0 18 "Frog" 0.05 900 1.8 0.3 4 0 0
i "Flock" 0 18 "Frog" 0.07 180 4.2 0.3 2 0 0
i "Flock" 0 18 "Hoot" 0.05 300 7 1 0 0 0
</CsScore>
</CsoundSynthesizer>
