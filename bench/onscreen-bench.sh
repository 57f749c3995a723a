#!/bin/bash
# What a person waits for when a picture is opened from the file manager: the time from the
# start of the process until the picture's pixels are on the X screen, against a minimal Qt
# window appearing and djpeg decoding the same file, all in the same run.
# usage: bench/onscreen-bench.sh [BUILD_DIR] [RUNS]
# Targets: window without picture <= 1.20 x minimal window;
#          picture on screen <= 1.10 x max(minimal window, djpeg).
set -euo pipefail

build=${1:-build}
runs=${2:-5}
picker="$build/src/imgpicker"
minimal="$build/bench/imgpicker-minimal-window"
probe="$build/bench/imgpicker-screenprobe"
# shellcheck source=measure.sh
. "$(dirname "$0")/measure.sh"
require_tools "$picker" "$minimal" "$probe" djpeg cjpeg convert Xvfb

xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# 24 MP of plasma and grain as in the decode benchmark, with a block of one colour in the
# top-left corner: that corner is what the picture box shows first, so the probe knows
# the picture is there when it sees that colour. A baseline JPEG shows its rows as they are
# decoded, so for it that is the part the box holds; load-pause-bench.sh times the whole.
marker=E030A0
convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.4 +noise Gaussian -fill "#$marker" -draw 'rectangle 0,0 799,599' \
    "$tmp/source.ppm"
cjpeg -quality 90 -outfile "$tmp/baseline.jpg" "$tmp/source.ppm"
cjpeg -quality 90 -progressive -outfile "$tmp/progressive.jpg" "$tmp/source.ppm"
rm "$tmp/source.ppm"

# The program keeps its settings beside itself when it can, so a copy in the scratch
# folder starts from defaults and leaves no trace; HOME and XDG folders point there too.
cp "$picker" "$minimal" "$tmp/"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

# A black root, so that nothing left of one run looks like the next run's colour.
Xvfb -displayfd 3 -noreset -br -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" \
    </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.05
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=$(cat "$tmp/display")
export DISPLAY=:$display

# Screen point 320,241 lies in the minimal window (placed at 0,0, its face #EFEFEF) and in
# imgpicker's picture box (window at 220,108, box below the 33 px toolbar, its workspace
# grey #B8B8B8 until a picture covers it).
seen() { # colour tolerance program...
    local colour=$1 tolerance=$2
    shift 2
    sleep 0.1 # the previous window is gone from the screen
    "$probe" 320 241 "$colour" "$tolerance" 20000 -- "$@" 2>/dev/null
}
decoded() {
    local start end
    start=$(date +%s%N)
    djpeg -bmp -outfile /dev/null "$1"
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}

one_round() {
    seen EFEFEF 8 "$tmp/imgpicker-minimal-window" >>"$tmp/minimal"
    seen B8B8B8 4 "$tmp/imgpicker" >>"$tmp/window"
    for name in baseline progressive; do
        decoded "$tmp/$name.jpg" >>"$tmp/djpeg-$name"
        seen "$marker" 24 "$tmp/imgpicker" "$tmp/$name.jpg" >>"$tmp/picker-$name"
    done
}

# One warm-up round so that no side pays for a cold disk cache.
: >"$tmp/minimal"
: >"$tmp/window"
for name in baseline progressive; do : >"$tmp/djpeg-$name"; : >"$tmp/picker-$name"; done
one_round
for f in "$tmp"/minimal "$tmp"/window "$tmp"/djpeg-* "$tmp"/picker-*; do : >"$f"; done
for _ in $(seq "$runs"); do
    one_round
done

if grep -q timeout "$tmp"/minimal "$tmp"/window "$tmp"/picker-*; then
    echo "a window or picture never showed" >&2
    exit 1
fi
m=$(median <"$tmp/minimal")
w=$(median <"$tmp/window")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores; medians of $runs"
awk -v m="$m" -v w="$w" 'BEGIN {
    printf "%-34s %8.1f ms\n", "minimal Qt window shown", m / 1000
    printf "%-34s %8.1f ms  %.2f x minimal (target <= 1.20)\n", "imgpicker window, no picture", w / 1000, w / m
}'
for name in baseline progressive; do
    d=$(median <"$tmp/djpeg-$name")
    p=$(median <"$tmp/picker-$name")
    awk -v n="$name" -v m="$m" -v d="$d" -v p="$p" 'BEGIN {
        ref = d > m ? d : m
        printf "%-34s %8.1f ms\n", "djpeg " n, d / 1000
        printf "%-34s %8.1f ms  %.2f x max(window, djpeg) (target <= 1.10)\n",
            "imgpicker " n " on screen", p / 1000, p / ref
    }'
done
