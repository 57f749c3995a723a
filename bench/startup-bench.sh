#!/bin/bash
# Time from process start until the main window is mapped, for imgpicker and for a bare
# Qt Widgets window, on a private Xvfb server. Target: imgpicker <= 1.2 x the bare window.
# usage: bench/startup-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-15}
picker="$build/src/imgpicker"
minimal="$build/bench/imgpicker-minimal-window"
probe="$build/bench/imgpicker-mapprobe"
for tool in "$picker" "$minimal" "$probe" Xvfb; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# The program keeps its settings beside itself when it can, so a copy in the scratch
# folder starts from defaults and leaves no trace; HOME and XDG folders point there too.
cp "$picker" "$minimal" "$tmp/"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

# -displayfd lets the server pick a free display number itself. Without -noreset the
# server resets whenever its last client leaves, and a program starting just then fails.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" \
    </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.05
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=$(cat "$tmp/display")
export DISPLAY=:$display

# Microseconds from launch until the server maps a window whose title begins with this text.
# The probe waits for the server's notice: a poller that starts a program every few
# milliseconds takes processor time from the program it times and adds its own start to
# both sides, which hides most of the difference.
time_to_window() {
    local title=$1
    shift
    local waited
    if ! waited=$("$probe" "$title" 20000 -- "$@" 2>"$tmp/stderr") || [ "$waited" = timeout ]; then
        echo "$1: no window \"$title\" appeared:" >&2
        cat "$tmp/stderr" >&2
        exit 1
    fi
    echo "$waited"
}

median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

# One warm-up of each so that neither pays for a cold disk cache.
time_to_window "Korvalin Tintora Picker" "$tmp/imgpicker" >/dev/null
time_to_window "Minimal Window" "$tmp/imgpicker-minimal-window" >/dev/null

: >"$tmp/picker"
: >"$tmp/minimal"
for i in $(seq "$runs"); do
    # Alternating the order keeps load from other processes from favouring either side.
    if (( i % 2 )); then
        time_to_window "Korvalin Tintora Picker" "$tmp/imgpicker" >>"$tmp/picker"
        time_to_window "Minimal Window" "$tmp/imgpicker-minimal-window" >>"$tmp/minimal"
    else
        time_to_window "Minimal Window" "$tmp/imgpicker-minimal-window" >>"$tmp/minimal"
        time_to_window "Korvalin Tintora Picker" "$tmp/imgpicker" >>"$tmp/picker"
    fi
done

picker_ms=$(median <"$tmp/picker")
minimal_ms=$(median <"$tmp/minimal")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"
awk -v p="$picker_ms" -v m="$minimal_ms" -v n="$runs" 'BEGIN {
    printf "runs %d, median time to mapped window: imgpicker %.1f ms, minimal window %.1f ms, ratio %.2f (target <= 1.20)\n",
        n, p / 1000, m / 1000, p / m
}'
