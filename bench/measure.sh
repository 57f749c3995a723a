# shellcheck shell=bash
# What the benchmark scripts share: a scratch folder removed on exit, the check for
# their tools, one timed run and the median of several. Sourced; sets $tmp.

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
    done
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run of a command: wall time in microseconds and peak RSS in KiB.
run_once() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(tail -1 "$tmp/rss")"
}

# The median of the numbers on standard input, one a line, over $runs runs.
# shellcheck disable=SC2154 # runs is set by the script that sources this
median() { sort -n | sed -n "$(( runs / 2 + 1 ))p"; }
