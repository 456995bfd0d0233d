<CsoundSynthesizer>
; A forest by night: a still, dark hush, crickets all round and an owl now and then.
; loop: 16 crossfade: 2
; press: 24
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 102
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 0.9 150 900 0.15 0.4
i "Cricket" 0 18.5 0.035 4300 0.2 32 1.3
i "Cricket" 0 18.5 0.03 4700 0.8 28 0.9
i "Cricket" 0 18.5 0.02 3900 0.5 36 1.7
i "Flock" 0 18 "Hoot" 0.09 390 6 1 0 0 0
</CsScore>
</CsoundSynthesizer>
