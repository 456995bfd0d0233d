<CsoundSynthesizer>
; A thunderstorm: heavy rain and gusts, thunder rolling near and far.
; loop: 16 crossfade: 2
<CsOptions>
-d
</CsOptions>
<CsInstruments>
seed 110
#include "../../lib/nature.orc"
</CsInstruments>
<CsScore>
i "Space" 0 18.5 0.8
i "Bed" 0 18.5 1.0 250 5000 0.3 0.6
i "Drops" 0 18.5 0.6 1500 1200
i "Flock" 0 18 "Plink" 0.1 2200 0.3 0.05 0 0 0
i "Rumble" 1.0 6 0.9 0.3 900
i "Rumble" 7.5 5 0.5 0.8 500
i "Rumble" 12.5 5.5 0.7 0.5 1200
</CsScore>
</CsoundSynthesizer>
