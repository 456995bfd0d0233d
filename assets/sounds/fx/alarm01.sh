# Damage alarm: three urgent triangle beeps on E5, each dipping at its end.
parts=()
for i in 1 2 3; do
    synth b$i.wav 0.16 triangle "$(note E5)"-"$(note D5)" : fade t 0.005 0.16 0.04
    blank g$i.wav 0.08
    parts+=(b$i.wav g$i.wav)
done
sox "${parts[@]}" "$out"
