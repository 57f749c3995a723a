#!/bin/bash
# Quality and speed of colour extraction (imgpicker --extract) on real photos.
# usage: bench/extract-bench.sh [BUILD_DIR] [RUNS]
# Quality: mean CIEDE2000 between every pixel and the nearest of 16 colours, beside
# pngquant 16 --speed 4 --nofs and ImageMagick -colors 16 +dither on the same decoded
# pixels. Targets: <= pngquant, >= 10 % below ImageMagick.
# Speed: --extract against decoding the same 6000x4000 JPEG. Target: ratio <= 1.25.
set -euo pipefail

build=${1:-build}
runs=${2:-7}
program="$build/src/imgpicker"
decode="$build/bench/imgpicker-decode"
score="$build/bench/imgpicker-palettescore"
# shellcheck source=measure.sh
. "$(dirname "$0")/measure.sh"

# The photographs of Plasma's wallpaper package; installed here, never in CI.
photos=/usr/share/wallpapers
if [ ! -d "$photos/Autumn" ]; then
    sudo=$([ "$(id -u)" = 0 ] || echo sudo)
    $sudo apt-get install -y --no-install-recommends plasma-workspace-wallpapers >/dev/null
fi
require_tools "$program" "$decode" "$score" pngquant convert cjpeg /usr/bin/time

photos="Autumn BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite"
photos+=" OneStandsOut Path summer_1am"
read -r -a names <<<"${BENCH_PHOTOS:-$photos}"

printf '| %-13s | %7s | %8s | %11s | %9s | %9s |\n' photo ours pngquant ImageMagick "vs pq" "vs IM"
printf '|%s|%s|%s|%s|%s|%s|\n' --------------- --------- ---------- ------------- ----------- -----------
for name in "${names[@]}"; do
    jpeg="$photos/$name/contents/images/2560x1600.jpg"
    # Every quantizer gets the pixels the program shows, after profile conversion.
    "$decode" "$jpeg" "$tmp/photo.ppm"
    convert "$tmp/photo.ppm" "$tmp/photo.png"
    "$program" --extract "$jpeg" >"$tmp/ours.txt"
    pngquant 16 --speed 4 --nofs --force "$tmp/photo.png" -o "$tmp/pq.png"
    convert "$tmp/photo.png" +dither -colors 16 "$tmp/im.png"
    read -r o p i < <("$score" "$tmp/photo.png" "$tmp/ours.txt" "$tmp/pq.png" "$tmp/im.png" |
        awk '{ printf "%s ", $2 } END { print "" }')
    awk -v n="$name" -v o="$o" -v p="$p" -v i="$i" 'BEGIN {
        printf "| %-13s | %7.3f | %8.3f | %11.3f | %+8.1f%% | %+8.1f%% |\n",
            n, o, p, i, 100 * (o - p) / p, 100 * (o - i) / i }'
done

# Speed on a 24-megapixel JPEG made from one of the photos, with grain added so the
# decoder has real work.
convert "$photos/Kite/contents/images/2560x1600.jpg" -resize '6000x4000!' \
    -attenuate 0.3 +noise Gaussian "$tmp/big.ppm"
cjpeg -quality 90 -outfile "$tmp/big.jpg" "$tmp/big.ppm"
rm "$tmp/big.ppm"
: >"$tmp/extract"
: >"$tmp/decode"
for _ in $(seq "$runs"); do
    run_once "$program" --extract "$tmp/big.jpg" >>"$tmp/extract"
    run_once "$decode" "$tmp/big.jpg" - >>"$tmp/decode"
done
et=$(cut -d' ' -f1 "$tmp/extract" | median)
dt=$(cut -d' ' -f1 "$tmp/decode" | median)
echo
awk -v e="$et" -v d="$dt" 'BEGIN {
    printf "6000x4000 JPEG: --extract %.3f s, decode %.3f s, ratio %.3f\n", e / 1e6, d / 1e6, e / d }'
echo "(median of $runs runs each)"
