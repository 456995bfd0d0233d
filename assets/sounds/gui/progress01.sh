# Progress tick: a tiny soft blip on G5; the count raises it up to four times as high.
synth "$out" 0.05 triangle "$(note G5)" : fade q 0.002 0.05 0.04
