; Living-world instruments shared by the ambient loops: a bed of shaped noise and the creatures
; and weather that sound over it. Each score seeds the random source first, so a loop bakes the
; same every time. Events are scattered by the "Flock" instruments at random moments.

nchnls = 2
0dbfs = 1

giSine ftgen 0, 0, 8192, 10, 1
gaVerbL init 0
gaVerbR init 0

opcode Place, 0, aii
    asig, ipan, isend xin
    outs asig * sqrt(1 - ipan), asig * sqrt(ipan)
    gaVerbL += asig * isend * sqrt(1 - ipan)
    gaVerbR += asig * isend * sqrt(ipan)
endop

; Bed: pink noise between two corners, breathing in slow gusts.
; p4 level, p5 low corner, p6 high corner, p7 gusts a second, p8 gust depth 0..1
instr Bed
    aL rand 1, 0.13
    aR rand 1, 0.71
    aL pinkish aL, 0, 20, 1013
    aR pinkish aR, 0, 20, 2027
    kgL randi 1, p7, 0.27
    kgR randi 1, p7 * 1.13, 0.83
    kgL = 1 - p8 * 0.5 + p8 * 0.5 * kgL
    kgR = 1 - p8 * 0.5 + p8 * 0.5 * kgR
    aL buthp aL, p5
    aR buthp aR, p5
    aL butlp aL, p5 + (p6 - p5) * kgL
    aR butlp aR, p5 + (p6 - p5) * kgR
    outs aL * kgL * p4, aR * kgR * p4
endin

; Whistle: wind through a gap, a narrow band of noise gliding about.
; p4 level, p5 centre, p6 pan
instr Whistle
    an rand 1, 0.41
    kf randi p5 * 0.25, 0.4, 0.63
    kenv linseg 0, p3 * 0.4, 1, p3 * 0.6, 0
    a1 reson an, p5 + kf, p5 * 0.03, 1
    Place a1 * kenv * p4, p6, 0.3
endin

; Chirp: one syllable of a bird. p4 level, p5 pitch, p6 pan, p7 shape (0 falls, 1 rises, 2 warbles)
instr Chirp
    if p7 == 0 then
        kf expseg p5 * 1.6, p3, p5
    elseif p7 == 1 then
        kf expseg p5 * 0.7, p3, p5 * 1.4
    else
        kw poscil 0.12, 38
        kf = p5 * (1 + kw)
    endif
    aenv linseg 0, p3 * 0.15, 1, p3 * 0.5, 0.6, p3 * 0.35, 0
    a1 poscil aenv, kf, giSine
    a2 poscil aenv * 0.12, kf * 2, giSine
    Place (a1 + a2) * p4, p6, 0.25
endin

; Song: a phrase of chirps. p4 level, p5 pitch, p6 pan, p7 syllables, p8 shape, p9 syllable length
instr Song
    istart = 0
    icount = 0
next:
    ilen = p9 * random:i(0.7, 1.3)
    ipitch = p5 * random:i(0.9, 1.15)
    ishape = (p8 < 0 ? int(random:i(0, 2.99)) : p8)
    schedule "Chirp", istart, ilen, p4 * random:i(0.7, 1), ipitch, p6, ishape
    istart += ilen + p9 * random:i(0.3, 0.9)
    icount += 1
    if icount < p7 igoto next
endin

; Hoot: an owl's soft call, two notes. p4 level, p5 pitch, p6 pan
instr Hoot
    ih = 0.32
    schedule "Coo", 0, ih, p4, p5, p6
    schedule "Coo", ih + 0.18, ih * 1.8, p4, p5 * 0.94, p6
endin

instr Coo
    kf expseg p5, p3 * 0.3, p5 * 1.05, p3 * 0.7, p5 * 0.92
    aenv linseg 0, p3 * 0.25, 1, p3 * 0.45, 0.7, p3 * 0.3, 0
    an rand 0.03, 0.19
    a1 poscil aenv, kf, giSine
    Place (a1 + an * aenv) * p4, p6, 0.5
endin

; Cricket: bursts of fast pulses on one high pitch. p4 level, p5 pitch, p6 pan, p7 pulses a second,
; p8 bursts a second
instr Cricket
    kp poscil 1, p7, giSine
    kb poscil 1, p8, giSine, random:i(0, 1)
    kg = (kp > 0.2 ? 1 : 0) * (kb > 0.1 ? 1 : 0)
    kg portk kg, 0.003
    kfade linseg 0, 1, 1, p3 - 2, 1, 1, 0
    a1 poscil kg * kfade * p4, p5, giSine
    Place a1, p6, 0.2
endin

; Cicada: a buzzing band of noise that swells and fades. p4 level, p5 centre, p6 pan
instr Cicada
    an rand 1, 0.37
    kam poscil 0.5, 180, giSine
    kswell linseg 0, p3 * 0.3, 1, p3 * 0.5, 0.8, p3 * 0.2, 0
    a1 butbp an, p5, p5 * 0.25
    Place a1 * (0.5 + kam) * kswell * p4, p6, 0.15
endin

; Croak: one croak of a frog, a buzz through a throat. p4 level, p5 pitch, p6 pan
instr Croak
    kf expseg p5 * 1.15, p3, p5 * 0.85
    asrc buzz 1, kf, 24, giSine
    a1 reson asrc, 480, 140, 1
    a2 reson asrc, 1150, 260, 1
    aenv linseg 0, 0.015, 1, p3 - 0.05, 0.7, 0.035, 0
    Place (a1 + a2 * 0.5) * aenv * p4, p6, 0.3
endin

; Frog: a run of croaks. p4 level, p5 pitch, p6 pan, p7 croaks
instr Frog
    istart = 0
    icount = 0
next:
    ilen = random:i(0.09, 0.16)
    schedule "Croak", istart, ilen, p4, p5 * random:i(0.95, 1.05), p6
    istart += ilen + random:i(0.05, 0.12)
    icount += 1
    if icount < p7 igoto next
endin

; Bloop: a bubble rising through mud. p4 level, p5 pitch, p6 pan
instr Bloop
    kf expseg p5, p3, p5 * 2.2
    aenv expseg 0.001, 0.005, 1, p3 - 0.005, 0.001
    a1 poscil aenv * p4, kf, giSine
    Place a1, p6, 0.4
endin

; Drops: rain, a spray of clicks over a hiss. p4 level, p5 drops a second, p6 brightness
instr Drops
    aL dust2 1, p5
    aR dust2 1, p5 * 0.93
    aL buthp aL, p6
    aR buthp aR, p6
    aL butlp aL, p6 * 4
    aR butlp aR, p6 * 4
    outs aL * p4, aR * p4
    gaVerbL += aL * p4 * 0.2
    gaVerbR += aR * p4 * 0.2
endin

; Plink: one fat drop on a leaf. p4 level, p5 pitch, p6 pan
instr Plink
    kf expseg p5, p3, p5 * 1.5
    aenv expseg 1, p3, 0.001
    a1 poscil aenv * p4, kf, giSine
    Place a1, p6, 0.3
endin

; Rumble: thunder, a crack followed by a long rolling decay. p4 level, p5 pan, p6 brightness
instr Rumble
    an rand 1, 0.53
    kcut expseg p6, p3, 60
    a1 butlp an, kcut
    a1 butlp a1, kcut
    kroll randi 0.5, 5, 0.29
    aenv expseg 0.001, 0.06, 1, 0.5, 0.45, p3 - 0.56, 0.001
    acrack dust2 1, 300
    acrack buthp acrack, 1500
    kcrack expseg 1, 0.25, 0.001, p3 - 0.25, 0.001
    Place (a1 * (0.6 + kroll) * 4 + acrack * kcrack * 0.5) * aenv * p4, p5, 0.6
endin

; Flock: scatters calls of one instrument over its length, each with its own pitch and place.
; p4 the instrument's name, p5 level, p6 pitch, p7 mean gap in seconds, p8 call length,
; p9 to p11 handed on as the call's p7 to p9
instr Flock
    Scall strget p4
    iat = random:i(0, p7)
next:
    ipan = random:i(0.1, 0.9)
    schedule Scall, iat, p8 * random:i(0.8, 1.2) + 0.01, p5 * random:i(0.6, 1), p6 * random:i(0.92, 1.08), ipan, p9, p10, p11
    iat += p7 * random:i(0.5, 1.5)
    if iat < p3 igoto next
endin

; Space: the air everything sounds in.
instr Space
    aL, aR reverbsc gaVerbL, gaVerbR, p4, 7000
    outs aL, aR
    clear gaVerbL, gaVerbR
endin
