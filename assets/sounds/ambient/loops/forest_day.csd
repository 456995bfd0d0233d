<CsoundSynthesizer>
; A forest by day: leaves stirring in a light breeze, songbirds near and far.
; loop: 16 crossfade: 2
; press: 24
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 101
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 1.0 300 2500 0.25 0.6
i "Flock" 0 18 "Song" 0.07 2600 2.2 1.2 5 -1 0.09
i "Flock" 0 18 "Song" 0.05 3800 3.1 1.0 8 2 0.05
i "Flock" 0 18 "Song" 0.04 1900 4.5 1.5 3 0 0.22
</CsScore>
</CsoundSynthesizer>
