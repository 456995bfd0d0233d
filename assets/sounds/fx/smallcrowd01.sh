# A small crowd cheering: a handful of voices shouting their hoorays over clapping.
voices=()
i=0
for v in "70 150 hura" "85 170 jej" "55 140 hoooraj" "90 180 jipi" "60 160 bravo" "78 150 jeeej"; do
    set -- $v
    speak v$i.wav "$1" "$2" "$3"
    sox v$i.wav v${i}p.wav pitch $(((i % 3) * 150 - 100)) pad 0.$((i * 7 % 5)) 0
    voices+=(v${i}p.wav)
    i=$((i + 1))
done
mix cheer.wav "${voices[@]}"
claps=()
for i in $(seq 0 13); do
    synth c$i.wav 0.04 whitenoise : bandpass $((1200 + i * 97 % 800)) 1 fade l 0 0.04 0.035 vol 0.5
    after c$i.wav "$(awk -v i=$i 'BEGIN { printf "%.3f", i * 0.137 + (i * 37 % 11) / 100 }')"
    claps+=(c$i.wav)
done
mix clap.wav "${claps[@]}"
mix both.wav cheer.wav clap.wav
sox both.wav "$out" reverb 30 50 50 channels 1 trim 0 2.4 fade t 0.01 2.4 0.6
