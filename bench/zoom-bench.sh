#!/usr/bin/env bash
# Zoom on a 6000x4000 picture at device-pixel ratios 1 and 2: pyramid build time and
# memory, repaint time of each zoom step, pointer-move cost at several zooms.
# Usage: bench/zoom-bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target imgpicker-zoom >/dev/null
for scale in 1 2; do
    echo "=== QT_SCALE_FACTOR=$scale"
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$build/bench/imgpicker-zoom"
done
