<CsoundSynthesizer>
; Wind: strong gusts that rise and fall, whistling as they pass.
; loop: 16 crossfade: 2
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 108
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 1.0 100 2200 0.35 1
i "Bed" 0 18.5 0.5 400 3500 0.5 1
i "Flock" 0 18 "Whistle" 0.25 600 2.5 3.5 0 0 0
i "Flock" 0 18 "Whistle" 0.15 1100 3 2.5 0 0 0
</CsScore>
</CsoundSynthesizer>
