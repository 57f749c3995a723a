#!/bin/bash
# Longest pause of the window's event loop while pictures load, and the decode time of
# the same load against djpeg.
# usage: bench/load-pause-bench.sh [BUILD_DIR] [RUNS]
# Targets: longest pause <= 50 ms for a 24-megapixel progressive JPEG and for a tiny JPEG
# whose header claims 36000 x 36000 pixels (loaded, or refused at once when half the
# memory cannot hold it).
set -euo pipefail

build=${1:-build}
runs=${2:-3}
pause="$build/bench/imgpicker-loadpause"
. "$(dirname "$0")/measure.sh"
require_tools "$pause" djpeg cjpeg convert perl

convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.4 +noise Gaussian "$tmp/source.ppm"
cjpeg -quality 90 -progressive -outfile "$tmp/progressive-24mp.jpg" "$tmp/source.ppm"
rm "$tmp/source.ppm"
# A 16 x 16 grey picture whose frame header is rewritten to claim 36000 x 36000.
convert -size 16x16 xc:gray50 "$tmp/small.ppm"
cjpeg -quality 50 -outfile "$tmp/small.jpg" "$tmp/small.ppm"
perl -0777 -pe 's/\xff\xc0(..)(.)..../"\xff\xc0$1$2".pack("nn",36000,36000)/se' \
    "$tmp/small.jpg" >"$tmp/claims-36000.jpg"
echo "claims-36000.jpg is $(stat -c %s "$tmp/claims-36000.jpg") bytes"

export QT_QPA_PLATFORM=offscreen
for file in progressive-24mp.jpg claims-36000.jpg; do
    for _ in $(seq "$runs"); do
        "$pause" "$tmp/$file" 2>/dev/null
    done
done
# Escape half a second into the long one: the old picture must stay, the window answer.
"$pause" "$tmp/claims-36000.jpg" 500 2>/dev/null
