<CsoundSynthesizer>
; A desert: hot wind hissing over sand, a lone cicada, a hawk far off.
; loop: 16 crossfade: 2
; press: 24
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 106
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 1.0 600 4000 0.12 0.8
i "Flock" 0 18 "Cicada" 0.08 5400 7 5 0 0 0
i "Flock" 0 18 "Whistle" 0.1 900 5 3 0 0 0
i "Flock" 0 18 "Song" 0.05 2100 8 0.7 1 0 0.6
</CsScore>
</CsoundSynthesizer>
