<CsoundSynthesizer>
; A swamp: a low murky hum, frogs calling back and forth, bubbles rising through the mud.
; loop: 16 crossfade: 2
; press: 16
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 105
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 0.9 80 700 0.2 0.5
i "Flock" 0 18 "Frog" 0.12 140 1.6 0.3 5 0 0
i "Flock" 0 18 "Frog" 0.09 210 2.3 0.3 3 0 0
i "Flock" 0 18 "Bloop" 0.1 220 0.9 0.09 0 0 0
i "Cricket" 0 18.5 0.015 4400 0.6 30 1.1
</CsScore>
</CsoundSynthesizer>
