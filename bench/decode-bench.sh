#!/bin/bash
# Decode speed and peak memory of "Grafik laden" against djpeg on the same 6000x4000 files.
# usage: bench/decode-bench.sh [BUILD_DIR] [RUNS]
# Targets: time <= 1.05 x djpeg, peak memory of the window's process <= djpeg + 25 MiB.
set -euo pipefail

build=${1:-build}
runs=${2:-9}
decode="$build/bench/imgpicker-decode"
# shellcheck source=measure.sh
. "$(dirname "$0")/measure.sh"
require_tools "$decode" djpeg cjpeg convert exiftool /usr/bin/time

# Plasma gives smooth photo-like areas, the noise gives grain the coder has to spend bits on.
convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.4 +noise Gaussian "$tmp/source.ppm"
cjpeg -quality 90 -outfile "$tmp/baseline.jpg" "$tmp/source.ppm"
cjpeg -quality 90 -progressive -outfile "$tmp/progressive.jpg" "$tmp/source.ppm"
cjpeg -quality 90 -grayscale -outfile "$tmp/grey.jpg" "$tmp/source.ppm"
rm "$tmp/source.ppm"
# A phone held upright stores its photo lying on its side and says so in EXIF; djpeg
# leaves it lying, so that row shows what standing the picture up costs.
exiftool -q -n -Orientation=6 -o "$tmp/upright.jpg" "$tmp/baseline.jpg"

printf '%-12s %9s %10s %9s %10s %7s %9s\n' file "ours s" "ours MiB" "djpeg s" "djpeg MiB" ratio "MiB diff"
for name in baseline progressive grey upright; do
    file="$tmp/$name.jpg"
    if [ "$name" = grey ]; then
        djargs=(-colors 236 -dither fs -onepass -bmp)
    else
        djargs=(-bmp)
    fi
    # Alternating the two keeps load from other processes from favouring either side.
    : >"$tmp/ours"
    : >"$tmp/djpeg"
    for _ in $(seq "$runs"); do
        # The decode itself through a decoder started ahead of need, and the memory of
        # the tool's own process, which stands for the window's.
        IMGPICKER_DECODE_REPORT="$tmp/report" "$decode" "$file" - >/dev/null 2>&1 || true
        cat "$tmp/report" >>"$tmp/ours"
        run_once djpeg "${djargs[@]}" -outfile /dev/null "$file" >>"$tmp/djpeg"
    done
    ot=$(cut -d' ' -f1 "$tmp/ours" | median)
    om=$(cut -d' ' -f2 "$tmp/ours" | median)
    dt=$(cut -d' ' -f1 "$tmp/djpeg" | median)
    dm=$(cut -d' ' -f2 "$tmp/djpeg" | median)
    awk -v n="$name" -v ot="$ot" -v om="$om" -v dt="$dt" -v dm="$dm" 'BEGIN {
        printf "%-12s %9.3f %10.1f %9.3f %10.1f %7.3f %+9.1f\n",
            n, ot / 1e6, om / 1024, dt / 1e6, dm / 1024, ot / dt, (om - dm) / 1024 }'
done
echo "(median of $runs runs each; file sizes:" \
    "$(stat -c '%n=%s' "$tmp"/*.jpg | sed "s|$tmp/||" | tr '\n' ' '))"

# A pointer move must cost the same over this picture as over a tiny one.
echo
QT_QPA_PLATFORM=offscreen "$build/bench/imgpicker-pointermove" 3000 2>/dev/null
