<CsoundSynthesizer>
; A mountain top: thin cold wind in gusts, whistling through the rocks, a far bird.
; loop: 16 crossfade: 2
; press: 10
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 107
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 1.0 120 1600 0.3 0.9
i "Flock" 0 18 "Whistle" 0.2 700 3.5 3 0 0 0
i "Flock" 0 18 "Whistle" 0.14 1300 4.5 2.5 0 0 0
i "Flock" 0 18 "Song" 0.04 2400 7 0.8 2 0 0.4
</CsScore>
</CsoundSynthesizer>
