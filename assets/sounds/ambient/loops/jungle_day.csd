<CsoundSynthesizer>
; A jungle by day: thick warm air, cicadas swelling, parrots and bright warblers.
; loop: 16 crossfade: 2
; press: 24
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 103
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 0.9 200 3000 0.2 0.5
i "Flock" 0 18 "Cicada" 0.12 6200 5 4 0 0 0
i "Flock" 0 18 "Song" 0.06 1400 2.4 0.9 3 0 0.18
i "Flock" 0 18 "Song" 0.05 3200 1.6 1.0 10 2 0.04
i "Flock" 0 18 "Song" 0.05 2300 2.9 1.0 6 1 0.07
</CsScore>
</CsoundSynthesizer>
