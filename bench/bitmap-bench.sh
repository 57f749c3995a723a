#!/bin/bash
# Decode speed and peak memory of our bitmap decoder against Qt's bitmap reader, in the
# same run, on a 6000x4000 24-bit bitmap and an 8-bit run-length bitmap of that size.
# usage: bench/bitmap-bench.sh [BUILD_DIR] [RUNS]
# Targets: time <= 1.0 x Qt, peak memory <= Qt.
set -euo pipefail

build=${1:-build}
runs=${2:-9}
tool="$build/bench/imgpicker-bitmap"
# shellcheck source=measure.sh
. "$(dirname "$0")/measure.sh"
require_tools "$tool" convert /usr/bin/time

# Plasma with grain for the photo; the run-length picture is the same scene cut down to
# 256 colours without grain, which gives the mix of runs and literals such files have.
convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' "$tmp/scene.ppm"
convert "$tmp/scene.ppm" -attenuate 0.4 +noise Gaussian -type TrueColor BMP3:"$tmp/rgb24.bmp"
convert "$tmp/scene.ppm" +dither -colors 256 -compress RLE BMP3:"$tmp/rle8.bmp"
rm "$tmp/scene.ppm"

for name in rgb24 rle8; do
    "$tool" same "$tmp/$name.bmp" >/dev/null || { echo "$name: decoders disagree" >&2; exit 1; }
done

printf '%-8s %9s %10s %9s %10s %7s %9s\n' file "ours s" "ours MiB" "Qt s" "Qt MiB" "time" "memory"
for name in rgb24 rle8; do
    file="$tmp/$name.bmp"
    # Alternating the two keeps load from other processes from favouring either side.
    : >"$tmp/ours"
    : >"$tmp/qt"
    for _ in $(seq "$runs"); do
        run_once "$tool" ours "$file" >>"$tmp/ours"
        run_once "$tool" qt "$file" >>"$tmp/qt"
    done
    ot=$(cut -d' ' -f1 "$tmp/ours" | median)
    om=$(cut -d' ' -f2 "$tmp/ours" | median)
    qt=$(cut -d' ' -f1 "$tmp/qt" | median)
    qm=$(cut -d' ' -f2 "$tmp/qt" | median)
    awk -v n="$name" -v ot="$ot" -v om="$om" -v qt="$qt" -v qm="$qm" 'BEGIN {
        printf "%-8s %9.3f %10.1f %9.3f %10.1f %6.3fx %8.3fx\n",
            n, ot / 1e6, om / 1024, qt / 1e6, qm / 1024, ot / qt, om / qm }'
done
echo "(median of $runs runs each; time and memory as ours / Qt; file sizes:" \
    "$(stat -c '%n=%s' "$tmp"/*.bmp | sed "s|$tmp/||" | tr '\n' ' '))"
