<CsoundSynthesizer>
; Rain: a steady shower pattering on leaves, with fat drops plinking close by.
; loop: 16 crossfade: 2
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 109
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 0.9 700 6000 0.2 0.3
i "Drops" 0 18.5 0.5 900 1500
i "Flock" 0 18 "Plink" 0.12 2600 0.25 0.06 0 0 0
</CsScore>
</CsoundSynthesizer>
