# shellcheck shell=bash
# Configures build-asan, the one instrumented build: the whole suite with AddressSanitizer
# and UndefinedBehaviorSanitizer, built by clang so that it also holds the fuzz targets.
# Sourced by scripts/sanitize and scripts/fuzz; sets $instrumented to the build folder.
instrumented=build-asan
CC=clang CXX=clang++ cmake -S . -B "$instrumented" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DIMGPICKER_INSTRUMENT=sanitize -DIMGPICKER_BUILD_BENCH=OFF >/dev/null
